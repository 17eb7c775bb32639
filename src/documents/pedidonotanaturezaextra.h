#pragma once

#include "business.h"

#include <QPointer>

class TFormulaFiscal;

// The columns of TPedidoNotaNaturezaExtra in their order; one list yields both
// the position constants and the names.
#define KOVA_PEDIDONOTANATUREZAEXTRA_COLUMNS(FIRST, NEXT)                                                      \
    FIRST(pk_PedidoNotaNaturezaExtra) NEXT(Fk_PedidoNota) NEXT(Fk_CFOP) NEXT(BASEICMS) NEXT(ALIQICMS)          \
    NEXT(VLRICMS) NEXT(ISENTOICMS) NEXT(OUTROSICMS) NEXT(VLRREDICMS) NEXT(VLRREPASSEICMS) NEXT(BASEREDICMS)    \
    NEXT(BASEICMSOPPROPRIA) NEXT(VALORICMSOPPROPRIA) NEXT(BASESUBST) NEXT(VLRSUBST) NEXT(BASEIPI)              \
    NEXT(ALIQIPI) NEXT(VLRIPI) NEXT(ISENTOIPI) NEXT(OUTROSIPI) NEXT(BASEISS) NEXT(ALIQISS) NEXT(VLRISS)         \
    NEXT(VLRISSRETIDO) NEXT(VLRCONTABIL) NEXT(FK_MACRO) NEXT(DESCRICAOITEM) NEXT(AliqIcmsSt) NEXT(BasePis)      \
    NEXT(VlrPis) NEXT(BaseCofins) NEXT(VlrCofins) NEXT(BaseII) NEXT(VlrII) NEXT(Ncm) NEXT(Fk_CstPis)           \
    NEXT(Fk_CstCofins) NEXT(NumDi) NEXT(DataDi) NEXT(LocalDesemb) NEXT(UfDesemb) NEXT(DataDesemb)              \
    NEXT(CodExportador) NEXT(ViaTransporte) NEXT(VlrAdicionalMarinha) NEXT(FormaImport) NEXT(CnpjAdquinte)     \
    NEXT(UfAdquinte) NEXT(BaseIcmsDest) NEXT(AliqFCP) NEXT(VlrFcp) NEXT(AliqIcmsDest) NEXT(AliqIcmsInterna)    \
    NEXT(PercPartilha) NEXT(VlrPartilhaOrig) NEXT(VlrPartilhaDest) NEXT(Cest) NEXT(CodANP) NEXT(OrigMerc)       \
    NEXT(Fk_Produto)

// An extra fiscal nature of an order or note (child "NaturezaExtra"): a line
// with its own CFOP, fiscal formula and tax bases and values typed by the
// user, import-declaration data included, for notes whose fiscal content does
// not come from items (complements, freight bills, imports).
class TPedidoNotaNaturezaExtra : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
#define KOVA_FIRST_COLUMN(name) name = 1,
#define KOVA_NEXT_COLUMN(name) name,
        KOVA_PEDIDONOTANATUREZAEXTRA_COLUMNS(KOVA_FIRST_COLUMN, KOVA_NEXT_COLUMN)
#undef KOVA_FIRST_COLUMN
#undef KOVA_NEXT_COLUMN
    };

    Q_INVOKABLE explicit TPedidoNotaNaturezaExtra(QObject* owner = nullptr);
    ~TPedidoNotaNaturezaExtra() override;

    // The fiscal formula of the current row; nil while it has none.
    TFormulaFiscal* GetFormulaFiscal();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;

private:
    QPointer<TFormulaFiscal> m_formulaFiscal;
};

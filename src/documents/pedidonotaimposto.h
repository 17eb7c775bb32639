#pragma once

#include "business.h"

#include <QHash>

class TPedidoNotaNaturezaExtra;

// The columns of TPedidoNotaImposto in their order; one list yields both the
// position constants and the names.
#define KOVA_PEDIDONOTAIMPOSTO_COLUMNS(FIRST, NEXT)                                                             \
    FIRST(pk_PedidoNotaImposto) NEXT(baseSubst) NEXT(vlrSubst) NEXT(baseIR) NEXT(vlrIR) NEXT(baseISS)           \
    NEXT(vlrISS) NEXT(baseIPI) NEXT(vlrIPI) NEXT(isentoIPI) NEXT(outrosIPI) NEXT(baseICMS) NEXT(vlrICMS)        \
    NEXT(isentoICMS) NEXT(outrosICMS) NEXT(baseINSS) NEXT(vlrINSS) NEXT(baseCOFINS) NEXT(vlrCOFINS)             \
    NEXT(basePIS) NEXT(vlrPIS) NEXT(baseCSLL) NEXT(vlrCSLL) NEXT(baseIPIFrete) NEXT(vlrIPIFrete)                \
    NEXT(baseRedICMS) NEXT(vlrRedICMS) NEXT(vlrRepasseICMS) NEXT(baseIcmsOpPropria) NEXT(valorIcmsOpPropria)    \
    NEXT(vlrIssRetido) NEXT(vlrII) NEXT(BaseII) NEXT(BaseIcmsStRet) NEXT(VlrIcmsStRet) NEXT(VlrIcmsDeson)       \
    NEXT(VlrDif) NEXT(VlrDespAdu) NEXT(VlrIof) NEXT(VlrFundoPobreza) NEXT(VlrPartilhaOrig)                      \
    NEXT(VlrPartilhaDest) NEXT(VlrBaseIcmsDest) NEXT(VlrIcmsDest) NEXT(IndProdEscala) NEXT(CnpjFab)             \
    NEXT(CodBenefUF) NEXT(VlrFundoPobrezaSt) NEXT(VlrFundoPobrezaSta) NEXT(VlrIcmsSubstituto) NEXT(PercPartilha)

// Tax bases and values of an order or note: one row per header and one per
// item. A header holds its own row; an item collection holds the rows of all
// the document's items and stands on the current item's row.
class TPedidoNotaImposto : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
#define KOVA_FIRST_COLUMN(name) name = 1,
#define KOVA_NEXT_COLUMN(name) name,
        KOVA_PEDIDONOTAIMPOSTO_COLUMNS(KOVA_FIRST_COLUMN, KOVA_NEXT_COLUMN)
#undef KOVA_FIRST_COLUMN
#undef KOVA_NEXT_COLUMN
    };

    enum TModo : int { moCabecalho = 0, moItens = 1 };

    Q_INVOKABLE explicit TPedidoNotaImposto(QObject* owner = nullptr);
    ~TPedidoNotaImposto() override;

    // The row of the document's header; true when it came.
    bool AbreImpostoPedidoNota(const QVariant& chavePedidoNota);
    // The rows of every item of the document; true when any came.
    bool AbreImpostosItens(const QVariant& chavePedidoNota);
    TModo Modo() const { return m_modo; }

    // Moves to the row of that key; stays where it is when there is none.
    void LocalizaImposto(const QVariant& chave);
    // Every value of the current row back to 0, except the customs expenses,
    // the IOF and the three texts.
    void ZeraValores();
    // The columns ZeraValores sets to 0 (the tax engine clears them the same way).
    static const QVector<int>& ColunasZeradas();
    // Adds an item's tax row to the current (header) row, column by column.
    // somaIcms is false for an item whose tax situation defers the ICMS: its
    // ICMS base and value stay out.
    void AcumulaImpostoItem(TPedidoNotaImposto* imposto, bool somaIcms);
    // Adds the current row of an extra nature to the current (header) row.
    // An extra nature of an order or note whose formula is a Simples credit
    // situation (CSOSN 101 or 201) adds nothing.
    void AcumulaNaturezaExtra(TPedidoNotaNaturezaExtra* natureza);
    // The free-zone discount of an item's tax row: PIS + COFINS for a
    // use-and-consumption item, the ICMS otherwise.
    static TKxDecimal GetValorDescontoZFM(TPedidoNotaImposto* imposto, bool consumo);

    // Columns the totals add up and ZeraValores clears, in the order they are added.
    static const QVector<int>& ColunasAcumuladas();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void GetCustomSQL(QString& sql) override;

private:
    bool Abre(TModo modo, const QVariant& chave);

    TModo m_modo = moCabecalho;
    QVariant m_chave;
    // Where each key was last found, checked before use: an item's row is
    // reached without comparing every row, also after rows come and go.
    QHash<QString, int> m_posicoes;
};

#pragma once

#include "business.h"

#include <QPointer>

class TClasseIcms;
class TSitTributaria;

// The columns of TFormulaFiscal in their order; one list yields both the
// position constants and the names.
#define KOVA_FORMULAFISCAL_COLUMNS(FIRST, NEXT)                                                             \
    FIRST(pk_macro) NEXT(fk_apropFinan) NEXT(entrada) NEXT(saida) NEXT(macroAtiva) NEXT(benef) NEXT(consig) \
    NEXT(controleInterno) NEXT(analiseCredito) NEXT(devolucao) NEXT(entregaFutura) NEXT(movimentaEstoque)   \
    NEXT(fk_classeicms) NEXT(fk_cfopext) NEXT(fk_cfopest) NEXT(fk_cfopfora) NEXT(aliqinss)                  \
    NEXT(reducaoinss) NEXT(aliqirrf) NEXT(pis) NEXT(cofins) NEXT(contsocial) NEXT(fk_macroDevolucao)       \
    NEXT(fk_operFisica) NEXT(geraFinanceiro) NEXT(fk_sitTributaria) NEXT(aliqiss) NEXT(fk_mensPadrao)      \
    NEXT(calculaImposto) NEXT(icmsservico) NEXT(ipibaseicms) NEXT(fk_centroCusto) NEXT(calcrepassezfm)    \
    NEXT(baseicmsemdobro) NEXT(issRetido) NEXT(fk_macroRemessa) NEXT(fk_macroServico) NEXT(fk_MacroTransf) \
    NEXT(Fk_CfopEstSubst) NEXT(Fk_CfopForaSubst) NEXT(Fk_SitTributariaSubst) NEXT(Fk_SitTribCofins)        \
    NEXT(Fk_SitTribPis) NEXT(Fk_CSOSN) NEXT(Totalizador) NEXT(LocalPrestacao) NEXT(Fk_SitTribIpi)           \
    NEXT(DeduzIcmsBasePisCofins) NEXT(DescontoBaseIcms) NEXT(GeraPartilhaIcms) NEXT(Conv522017)            \
    NEXT(TipoCalcFCP) NEXT(CodBenefFiscal) NEXT(Conv932015) NEXT(PisDestac) NEXT(CofinsDestac)

// A fiscal formula (macro): the tax recipe an order or note item carries:
// its CFOPs, tax situations, ICMS class and the rates of the federal and
// service taxes. Its key is text.
class TFormulaFiscal : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
#define KOVA_FIRST_COLUMN(name) name = 1,
#define KOVA_NEXT_COLUMN(name) name,
        KOVA_FORMULAFISCAL_COLUMNS(KOVA_FIRST_COLUMN, KOVA_NEXT_COLUMN)
#undef KOVA_FIRST_COLUMN
#undef KOVA_NEXT_COLUMN
    };

    Q_INVOKABLE explicit TFormulaFiscal(QObject* owner = nullptr);
    ~TFormulaFiscal() override;

    // "1" in the row's UsoConsumo: the formula serves goods the recipient uses
    // or consumes (a column of the table outside the list above).
    bool GetUsoConsumo();

    // The class of fk_classeicms, kept on the formula and loaded again only
    // when the key changes; nullptr while the column is empty (the item then
    // takes its product's class).
    TClasseIcms* GetClasseIcms();
    // The tax situation of fk_sitTributaria, kept the same way; an empty
    // object (no row) when the column is empty or names no situation.
    TSitTributaria* GetSitTributaria();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;

private:
    QPointer<TClasseIcms> m_classeIcms;
    QPointer<TSitTributaria> m_sitTributaria;
};

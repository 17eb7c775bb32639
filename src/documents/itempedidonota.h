#pragma once

#include "business.h"

#include <QPointer>

class TFormulaFiscal;
class TItemCentroCusto;
class TItemPedidoNotaVendedor;
class TPedidoNota;
class TPedidoNotaImposto;
class TUnitarioEstado;

// The columns of TItemPedidoNota in their order; one list yields both the
// position constants and the names.
#define KOVA_ITEMPEDIDONOTA_COLUMNS(FIRST, NEXT)                                                                \
    FIRST(pk_itemPedidoNota) NEXT(fk_pedidoNota) NEXT(fk_produto) NEXT(fk_operNota) NEXT(fk_macro) NEXT(fk_cfop) \
    NEXT(fk_unidadeFisica) NEXT(fk_pedidoNotaImposto) NEXT(Fk_OperFisica) NEXT(numeroItem) NEXT(sitTributaria) \
    NEXT(consumo) NEXT(quantidade) NEXT(pesoBrutoTotal) NEXT(pesoLiquidoTotal) NEXT(descricao)                  \
    NEXT(descricaoRed) NEXT(percDesconto) NEXT(vlrUnitario) NEXT(totalBruto) NEXT(totalLiquido) NEXT(aliqIR)    \
    NEXT(aliqISS) NEXT(aliqICMS) NEXT(aliqIPI) NEXT(aliqINSS) NEXT(aliqCOFINS) NEXT(aliqPIS) NEXT(aliqCSLL)     \
    NEXT(aliqRedICMS) NEXT(fk_clasFiscal) NEXT(grupoImpressao) NEXT(statusCalc) NEXT(descZfm)                  \
    NEXT(valorContabil) NEXT(ReservaProduto) NEXT(fk_Os) NEXT(VlrManutencao) NEXT(fk_GrupoProd)                \
    NEXT(Fk_CondicaoComercialStatus) NEXT(Fk_CSOSN) NEXT(Licenca) NEXT(DescBeneficiamento) NEXT(MotivoDesIcms) \
    NEXT(Fk_CstPis) NEXT(Fk_CstCofins) NEXT(Fk_CstIPI) NEXT(VlrFrete) NEXT(VlrSeguro) NEXT(VlrOutrasDesp)       \
    NEXT(NumItemPed) NEXT(Obs) NEXT(AliqDif) NEXT(AliqIpbtaxFed) NEXT(AliqIpbtaxEst) NEXT(AliqIpbtaxImport)    \
    NEXT(AliqNBS) NEXT(QtdeCalc) NEXT(VlrSubstCalc) NEXT(AliqSubst) NEXT(MargemLucro) NEXT(Altura)              \
    NEXT(Largura) NEXT(Comprimento) NEXT(AliqRedSubst) NEXT(Fk_ApropFinan) NEXT(AliqPartilhaIcms)             \
    NEXT(AliqInternaIcms) NEXT(AliqFcp) NEXT(Cest) NEXT(TxSiscomex) NEXT(VlrDeducaoIss) NEXT(Fk_Embalagem)      \
    NEXT(pST)

// The items of an order or note: one object is the "Items" child of a header
// and holds all the document's items, standing on one of them. Each item has
// its own tax row (kept in one tax object for all items), its cost-centre
// split (child "CentroCustos"), its salesmen's shares (child
// "ComissaoVendedor") and its unit prices per state (child "UnitarioEstado").
// Its taxes come from the tax engine the tax area installs.
class TItemPedidoNota : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
#define KOVA_FIRST_COLUMN(name) name = 1,
#define KOVA_NEXT_COLUMN(name) name,
        KOVA_ITEMPEDIDONOTA_COLUMNS(KOVA_FIRST_COLUMN, KOVA_NEXT_COLUMN)
#undef KOVA_FIRST_COLUMN
#undef KOVA_NEXT_COLUMN
    };

    Q_INVOKABLE explicit TItemPedidoNota(QObject* owner = nullptr);
    ~TItemPedidoNota() override;

    // The header the items belong to; refused when they have none.
    TPedidoNota* GetPedidoNota() const;
    TItemCentroCusto* GetCentroCustos() const;
    TItemPedidoNotaVendedor* GetComissaoVendedor() const;
    TUnitarioEstado* GetUnitarioEstado() const;
    TPedidoNotaImposto* GetImposto() const { return m_imposto; }
    // The fiscal formula of fk_macro, kept and loaded again when the key changes.
    TFormulaFiscal* GetFormulaFiscal();

    // Has the tax engine compute the current item's rates, tax situations and
    // tax row, given its free-zone discount.
    virtual void CalculaImpostos(const TKxDecimal& descontoZfm);
    // numeroItem := 1, 2, 3... in row order; ends on the first row.
    virtual void Renumera();

    // The header must recompute its totals at its next save.
    bool RecalcularTotais = false;
    // After each item post the header may recompute at once.
    bool CalculoOnLine = true;
    // A product change appends the price table's description.
    bool DescricaoComTabela = false;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    // Number of a new row, and the client's item number when blank.
    void NumeraItem();

private:
    TPedidoNotaImposto* m_imposto;
    QPointer<TFormulaFiscal> m_formulaFiscal;
    QVariant m_impostoRemovido;
};

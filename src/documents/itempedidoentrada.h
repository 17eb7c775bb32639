#pragma once

#include "itempedido.h"

#include <functional>

// The items of a purchase order: bought in the product's purchase unit, with
// the cost-centre rules of purchases. The defaults of the split (the fiscal
// formula's cost centre, the product's) are the purchasing area's, reached
// through the hooks it installs.
class TItemPedidoEntrada : public TItemPedido {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TItemPedidoEntrada(QObject* owner = nullptr);
    ~TItemPedidoEntrada() override;

    struct THooks {
        std::function<void(TItemPedidoEntrada&)> CentroCustoDaFormula;
        std::function<void(TItemPedidoEntrada&)> CentroCustoDoProduto;
    };
    static THooks Hooks;

    // The formula's cost centre and the mandatory check apply; the quotation
    // award switches it off while it builds orders.
    bool ExigeCentroCusto = true;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void AntesGravar() override;
    bool ValidaQuantidade() override;
    void ProdutoChange() override;
    // With cost centres on purchase items, a split must add up to the quantity.
    virtual bool ValidaRateioCentroCusto();
};

#pragma once

#include "itempedido.h"

class TItemLink;
class TPedidoSaida;

// The items of a sales order or quotation: the order item with its price
// taken from the order's price table, the table's tolerances, the client's
// own description of the product and the default cost centre. The delivery
// schedule (child "ProgramacaoEntrega") gets its first row when an item
// without one is posted; stock reads it when a short item becomes a material
// requisition.
class TItemPedidoSaida : public TItemPedido {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TItemPedidoSaida(QObject* owner = nullptr);
    ~TItemPedidoSaida() override;

    // The owning order; refused when the items have none.
    TPedidoSaida* GetPedido() const;
    TItemLink* GetItemLink() const;

    // The price of the current item from the order's price table: the
    // client's negotiated discount, the table's price (ICMS added when the
    // table excludes it, the condition's interest when the table includes it)
    // and the typed measures against the product's. A price already on the
    // item stays unless the company recalculates prices.
    void CalculaPrecoTabela();
    void AplicaDescricaoCliente();
    // A cost-centre row of the product's default centre, when the company
    // splits sales items by cost centre and the item has none.
    void GeraCentroCustoPadrao();

protected:
    void DoEvent(quint8 code) override;
    void VerificaContextoFiscal() override;
    void ProdutoChange() override;
    void QuantidadeChange() override;

private:
    void AntesGravarSaida();
    bool CentroCustoPorItem();
};

#pragma once

#include "pedidonota.h"

#include <QPointer>

class TIndice;
class TItemPedido;

// An order (sales or purchase): the order/note header with the order table:
// the client's order number, the economic index its prices are expressed in
// with the index value fixed for the order, and remarks. The sales and
// purchase order classes extend it with their own tables on the same key.
class TPedido : public TPedidoNota {
    Q_OBJECT
public:
    enum TColumnPedido : int {
        pk_pedidoNotaPedido = pedidoNotaUltimaColuna + 1,
        seuPedido,
        fk_indice,
        vlrFixoIndice,
        caracVolumesPedido,
        obsPedido,
        pedidoUltimaColuna = obsPedido
    };

    TPedido(QObject* owner, const TClasseItem& classeItem);
    ~TPedido() override;

    // The items as order items; nil for an order whose item class is the
    // plain order/note item.
    TItemPedido* GetItems() const;
    // The index of fk_indice, loaded again when the key changes; nil without one.
    TIndice* GetIndice();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    // A blank number is refused after the header's own rules.
    bool ValidaNumero() override;
    // Another index starts again at the value 1.
    virtual void IndiceChange();

private:
    QPointer<TIndice> m_indice;
};

#pragma once

#include "business.h"

// The purchase-request item an order item came from (child
// "ScItemLinkItemPedido" of the order or note item).
class TScItemLinkItemPedido : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ScItemLinkItemPedido = 1,
        fk_ScItem,
        fk_ItemPedidoNota,
    };

    Q_INVOKABLE explicit TScItemLinkItemPedido(QObject* owner = nullptr);
    ~TScItemLinkItemPedido() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

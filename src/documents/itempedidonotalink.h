#pragma once

#include "business.h"

// The order items a note item bills (child "ItemPedidoNotaLink" of a note item).
class TItemPedidoNotaLink : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        PK_ItemPedidoNotaLink = 1,
        fk_itemNota,
        fk_itemPedido,
    };

    Q_INVOKABLE explicit TItemPedidoNotaLink(QObject* owner = nullptr);
    ~TItemPedidoNotaLink() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

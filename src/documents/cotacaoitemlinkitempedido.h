#pragma once

#include "business.h"

// The quotation item an order item came from (child
// "CotacaoItemLinkItemPedido" of the order or note item). Its key column
// bears the name of the request link's key.
class TCotacaoItemLinkItemPedido : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ScItemLinkItemPedido = 1,
        fk_cotacaoItem,
        fk_ItemPedidoNota,
    };

    Q_INVOKABLE explicit TCotacaoItemLinkItemPedido(QObject* owner = nullptr);
    ~TCotacaoItemLinkItemPedido() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

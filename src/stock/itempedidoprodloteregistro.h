#pragma once

#include "business.h"

// The order items a product-lot registration was given to (child "ItemPedidoProdLoteRegistro"). A note item keeps its own links as its child (TItemNotaProdLoteRegistro of the documents).
class TItemPedidoProdLoteRegistro : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int { pk_ItemPedidoProdLoteRegistro = 1, fk_ItemPedido, fk_ProdutoLoteRegistro };

    Q_INVOKABLE explicit TItemPedidoProdLoteRegistro(QObject* owner = nullptr);
    ~TItemPedidoProdLoteRegistro() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

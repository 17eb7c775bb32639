#pragma once

#include "business.h"

// The order items a lot-group registration was given to (child "ItemPedidoGrupoLoteRegistro").
class TItemPedidoGrupoLoteRegistro : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int { pk_itemPedidoGrupoLoteRegistro = 1, fk_ItemPedido, fk_GrupoLoteRegistro };

    Q_INVOKABLE explicit TItemPedidoGrupoLoteRegistro(QObject* owner = nullptr);
    ~TItemPedidoGrupoLoteRegistro() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

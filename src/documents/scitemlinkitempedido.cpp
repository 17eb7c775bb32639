/*
 * Maps the business object to table ScItemLinkItemPedido as one dataset keyed by
 * pk_ScItemLinkItemPedido and tied to its parent item through fk_ItemPedidoNota.
 */
#include "scitemlinkitempedido.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TScItemLinkItemPedido::TScItemLinkItemPedido(QObject* owner)
    : TBusiness(owner)
{
}

TScItemLinkItemPedido::~TScItemLinkItemPedido() = default;

void TScItemLinkItemPedido::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ScItemLinkItemPedido"));
    info->KeyField = QStringLiteral("pk_ScItemLinkItemPedido");
    info->MasterField = QStringLiteral("fk_ItemPedidoNota");
    // The order here matches the TColumn positions 1 to 3.
    AddFields({QStringLiteral("pk_ScItemLinkItemPedido"), QStringLiteral("fk_ScItem"), QStringLiteral("fk_ItemPedidoNota")});
}

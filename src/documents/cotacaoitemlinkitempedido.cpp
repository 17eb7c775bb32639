/*
 * Maps the link from an order or note item back to its quotation item onto the
 * cotacaoItemLinkItemPedido table, with the order or note item as master.
 */
#include "cotacaoitemlinkitempedido.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TCotacaoItemLinkItemPedido::TCotacaoItemLinkItemPedido(QObject* owner)
    : TBusiness(owner)
{
}

TCotacaoItemLinkItemPedido::~TCotacaoItemLinkItemPedido() = default;

void TCotacaoItemLinkItemPedido::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("cotacaoItemLinkItemPedido"));
    info->KeyField = QStringLiteral("pk_ScItemLinkItemPedido");
    info->MasterField = QStringLiteral("fk_ItemPedidoNota");
    // Positions follow TColumn, so the master column fk_ItemPedidoNota comes third, after the
    // quotation item.
    AddFields({QStringLiteral("pk_ScItemLinkItemPedido"), QStringLiteral("fk_cotacaoItem"), QStringLiteral("fk_ItemPedidoNota")});
}

/*
 * Maps the link table that ties a note item to the order items it bills. It is a single dataset
 * hung under the owning note item through FK_ItemNota.
 */
#include "itempedidonotalink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TItemPedidoNotaLink::TItemPedidoNotaLink(QObject* owner)
    : TBusiness(owner)
{
}

TItemPedidoNotaLink::~TItemPedidoNotaLink() = default;

void TItemPedidoNotaLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemPedidoNotaLink"));
    info->KeyField = QStringLiteral("PK_ItemPedidoNotaLink");
    info->MasterField = QStringLiteral("FK_ItemNota");
    // Listed in the same order as TColumn, whose 1-based positions callers use to address these
    // columns.
    AddFields({QStringLiteral("PK_ItemPedidoNotaLink"), QStringLiteral("fk_itemNota"), QStringLiteral("fk_itemPedido")});
}

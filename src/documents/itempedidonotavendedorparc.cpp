/*
 * Describes one instalment on which an item salesman's share is paid. It is a dataset under the
 * share through fk_itemPedidoNotaVendedor, with the share link and the instalment number marked
 * required.
 */
#include "itempedidonotavendedorparc.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TItemPedidoNotaVendedorParc::TItemPedidoNotaVendedorParc(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(fk_itemPedidoNotaVendedor);
    SetRequired(parcela);
}

TItemPedidoNotaVendedorParc::~TItemPedidoNotaVendedorParc() = default;

void TItemPedidoNotaVendedorParc::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemPedidoNotaVendedorParc"));
    info->KeyField = QStringLiteral("pk_ItemPedidonotavendedorParc");
    info->MasterField = QStringLiteral("fk_itemPedidoNotaVendedor");
    // Same order as TColumn's 1-based positions, which callers use to address these columns.
    AddFields({QStringLiteral("pk_ItemPedidonotavendedorParc"), QStringLiteral("fk_itemPedidoNotaVendedor"),
               QStringLiteral("parcela")});
}

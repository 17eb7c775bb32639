/*
 * Maps the link between a purchase-request item and the requisition item it serves to table
 * RMITEMLINKSCITEM.
 */
#include "rmitemlinkscitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TRmItemLinkScItem::TRmItemLinkScItem(QObject* owner)
    : TBusiness(owner)
{
}

TRmItemLinkScItem::~TRmItemLinkScItem() = default;

void TRmItemLinkScItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("RMITEMLINKSCITEM"));
    info->KeyField = QStringLiteral("pk_RmItemLinkScItem");
    // Rows open under their request item, not under the requisition item.
    info->MasterField = QStringLiteral("fk_SCItem");
    AddFields({QStringLiteral("pk_RmItemLinkScItem"), QStringLiteral("fk_ScItem"), QStringLiteral("fk_rmItem")});
}

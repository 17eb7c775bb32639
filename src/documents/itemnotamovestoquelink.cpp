/*
 * Links a note item to its stock movements: one table whose rows follow the note item through
 * FK_ItemNota and hold a movement key, with no behaviour beyond defining that dataset.
 */
#include "itemnotamovestoquelink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TItemNotaMovEstoqueLink::TItemNotaMovEstoqueLink(QObject* owner)
    : TBusiness(owner)
{
}

TItemNotaMovEstoqueLink::~TItemNotaMovEstoqueLink() = default;

void TItemNotaMovEstoqueLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemNotaMovEstoqueLink"));
    info->KeyField = QStringLiteral("PK_ItemNotaMovEstoqueLink");
    info->MasterField = QStringLiteral("FK_ItemNota");
    AddFields({QStringLiteral("PK_ItemNotaMovEstoqueLink"), QStringLiteral("fk_itemNota"), QStringLiteral("fk_movEstoque")});
}

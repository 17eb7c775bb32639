#include "itemnotalink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TItemNotaLink::TItemNotaLink(QObject* owner)
    : TBusiness(owner)
{
}

TItemNotaLink::~TItemNotaLink() = default;

void TItemNotaLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemNotaLink"));
    info->KeyField = QStringLiteral("PK_ItemNotaLink");
    info->MasterField = QStringLiteral("FK_ItemNota");
    AddFields({QStringLiteral("pk_itemNotaLink"), QStringLiteral("fk_itemNota"), QStringLiteral("fk_itemNotaDest"), QStringLiteral("quantidade"), QStringLiteral("materialTransformado")});
}

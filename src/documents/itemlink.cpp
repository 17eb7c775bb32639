#include "itemlink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TItemLink::TItemLink(QObject* owner)
    : TBusiness(owner)
{
}

TItemLink::~TItemLink() = default;

void TItemLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemLink"));
    info->KeyField = QStringLiteral("PK_ItemLink");
    info->MasterField = QStringLiteral("FK_Origem");
    AddFields({QStringLiteral("PK_ItemLink"), QStringLiteral("fk_origem"), QStringLiteral("fk_destino")});
}

#include "fincrecreneglink.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TFinCRecRenegLink::TFinCRecRenegLink(QObject* owner)
    : TBusiness(owner)
{
}

TFinCRecRenegLink::~TFinCRecRenegLink() = default;

void TFinCRecRenegLink::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FinCRecRenegLink"));
    info->KeyField = QStringLiteral("Pk_CRecRenegLink");
    AddFields({QStringLiteral("Pk_CRecRenegLink"), QStringLiteral("Fk_CRec"), QStringLiteral("Fk_CRecReneg")});
}

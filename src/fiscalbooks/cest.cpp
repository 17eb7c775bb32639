#include "cest.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TCest::TCest(QObject* owner)
    : TBusiness(owner)
{
}

TCest::~TCest() = default;

void TCest::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Cest"));
    info->KeyField = QStringLiteral("Pk_Cest");
    info->GenerateKey = true;
    AddFields({QStringLiteral("Pk_Cest"), QStringLiteral("Cest"), QStringLiteral("Ncm"), QStringLiteral("Descricao")});
}

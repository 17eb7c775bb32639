#include "ecffiscal.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TECFFiscal::TECFFiscal(QObject* owner)
    : TBusiness(owner)
{
}

TECFFiscal::~TECFFiscal() = default;

void TECFFiscal::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ECFFiscal"));
    info->KeyField = QStringLiteral("pk_ECFFiscal");
    info->MasterField = QStringLiteral("Fk_ECF");
    AddFields({QStringLiteral("pk_ecfFiscal"), QStringLiteral("Data"), QStringLiteral("Vlr_Liquido"), QStringLiteral("Base_ICMS"), QStringLiteral("Aliq_ICMS"), QStringLiteral("Vlr_ICMS"), QStringLiteral("Vlr_IsICMS"), QStringLiteral("Vlr_OutICMS"), QStringLiteral("Vlr_SubTrib"), QStringLiteral("Fk_ECF"), QStringLiteral("Dtmovdia")});
}

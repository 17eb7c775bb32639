#include "ecfredztotal.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TEcf_Red_Z_Total::TEcf_Red_Z_Total(QObject* owner)
    : TBusiness(owner)
{
}

TEcf_Red_Z_Total::~TEcf_Red_Z_Total() = default;

void TEcf_Red_Z_Total::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Ecf_red_z_total"));
    info->KeyField = QStringLiteral("Pk_ecf_red_z_total");
    info->MasterField = QStringLiteral("Fk_ecf_red_z");
    AddFields({QStringLiteral("Pk_ecf_red_z_total"), QStringLiteral("Fk_ecf_red_z"), QStringLiteral("Descricao"), QStringLiteral("Valor")});
}

#include "ecfredz.h"

#include "ecfredztotal.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TEcf_Red_Z::TEcf_Red_Z(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TEcf_Red_Z_Total>(QStringLiteral("Totalizadores"));
}

TEcf_Red_Z::~TEcf_Red_Z() = default;

void TEcf_Red_Z::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Ecf_Red_Z"));
    info->KeyField = QStringLiteral("Pk_Reducao");
    AddFields({QStringLiteral("pk_Reducao"), QStringLiteral("Fk_Ecf"), QStringLiteral("DataMov"), QStringLiteral("CRO"), QStringLiteral("CRZ"), QStringLiteral("Coo_Fin"), QStringLiteral("Vlr_Final"), QStringLiteral("Vlr_Bruto")});
}

TEcf_Red_Z_Total* TEcf_Red_Z::GetTotalizadores() const
{
    return FindChild<TEcf_Red_Z_Total>(QStringLiteral("Totalizadores"));
}

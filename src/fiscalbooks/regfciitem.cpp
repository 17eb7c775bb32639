#include "regfciitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TRegFciItem::TRegFciItem(QObject* owner)
    : TBusiness(owner)
{
}

TRegFciItem::~TRegFciItem() = default;

void TRegFciItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Regfciitem"));
    info->KeyField = QStringLiteral("pk_regcfiitem");
    info->MasterField = QStringLiteral("Fk_regfci");
    info->GenerateKey = true;
    AddFields({QStringLiteral("Pk_regcfiitem"), QStringLiteral("Fk_regfci"), QStringLiteral("Fk_produto"),
               QStringLiteral("Vlrvendas"), QStringLiteral("Vlrparcimport"), QStringLiteral("Percimportado"),
               QStringLiteral("Codigofci")});
}

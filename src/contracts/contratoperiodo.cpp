/*
 * Maps the billing-period and adjustment-period reference tables onto TBusiness. Each declares one
 * dataset with its table, its key field and the same four fields: key, description, increment and
 * type.
 */
#include "contratoperiodo.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TContratoPeriodoCobranca::TContratoPeriodoCobranca(QObject* owner)
    : TBusiness(owner)
{
}

TContratoPeriodoCobranca::~TContratoPeriodoCobranca() = default;

void TContratoPeriodoCobranca::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoPeriodoCobranca"));
    info->KeyField = QStringLiteral("pk_ContratoPeriodoCobranca");
    // The field list follows TColumn, so column 1 is the key and column 3 the increment.
    AddFields({QStringLiteral("pk_contratoPeriodoCobranca"), QStringLiteral("descricao"),
               QStringLiteral("incremento"), QStringLiteral("tipo")});
}

TContratoPeriodoReajuste::TContratoPeriodoReajuste(QObject* owner)
    : TBusiness(owner)
{
}

TContratoPeriodoReajuste::~TContratoPeriodoReajuste() = default;

void TContratoPeriodoReajuste::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoPeriodoReajuste"));
    info->KeyField = QStringLiteral("pk_ContratoPeriodoReajuste");
    AddFields({QStringLiteral("pk_contratoPeriodoReajuste"), QStringLiteral("descricao"),
               QStringLiteral("incremento"), QStringLiteral("tipo")});
}

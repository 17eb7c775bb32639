/*
 * Maps the standard CFOP messages onto table FatMensCfop. DefineDataSets names the key, the column
 * that ties each row to its CFOP, and the columns, listed in the order of the header's TColumn
 * positions.
 */
#include "menscfop.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TMensCfop::TMensCfop(QObject* owner)
    : TBusiness(owner)
{
}

TMensCfop::~TMensCfop() = default;

void TMensCfop::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatMensCfop"));
    info->KeyField = QStringLiteral("PK_mensCfop");
    info->MasterField = QStringLiteral("Fk_cfop");
    AddFields({
        QStringLiteral("pk_mensCfop"), QStringLiteral("fk_mensPadrao"), QStringLiteral("fk_cfop"),
        QStringLiteral("fk_sitTributaria"), QStringLiteral("fk_ufOrigem"), QStringLiteral("fk_ufDestino")
    });
}

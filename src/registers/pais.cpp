/*
 * Maps countries onto AllPais, with key Pk_Pais and NomePais in the order of the header's
 * positions.
 */
#include "pais.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TPais::TPais(QObject* owner)
    : TBusiness(owner)
{
}

TPais::~TPais() = default;

void TPais::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("AllPais"));
    info->KeyField = QStringLiteral("Pk_Pais");
    AddFields({QStringLiteral("Pk_Pais"), QStringLiteral("NomePais")});
}

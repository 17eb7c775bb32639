/*
 * Maps the unit-of-measure register onto table FatUnidadeFisica, with its four columns in the
 * order of TColumn.
 */
#include "unidadefisica.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TUnidadeFisica::TUnidadeFisica(QObject* owner)
    : TBusiness(owner)
{
}

TUnidadeFisica::~TUnidadeFisica() = default;

void TUnidadeFisica::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatUnidadeFisica"));
    info->KeyField = QStringLiteral("PK_UnidadeFisica");
    // No key is generated, so the key comes from the record as entered.
    info->GenerateKey = false;  // the code users type
    AddFields({QStringLiteral("pk_unidadeFisica"), QStringLiteral("descricao"), QStringLiteral("fator"),
               QStringLiteral("UnFci")});
}

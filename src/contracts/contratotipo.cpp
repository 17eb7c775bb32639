/*
 * Maps the contract-type table, with its key, description and invoice layout, onto TBusiness.
 */
#include "contratotipo.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TContratoTipo::TContratoTipo(QObject* owner)
    : TBusiness(owner)
{
    // Marks the description as required.
    SetRequired(descricao);
}

TContratoTipo::~TContratoTipo() = default;

void TContratoTipo::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoTipo"));
    info->KeyField = QStringLiteral("pk_ContratoTipo");
    AddFields({QStringLiteral("pk_contratoTipo"), QStringLiteral("descricao"), QStringLiteral("modeloboletofatura")});
}

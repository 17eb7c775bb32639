#include "contratoequipamento.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TContratoEquipamento::TContratoEquipamento(QObject* owner)
    : TBusiness(owner)
{
}

TContratoEquipamento::~TContratoEquipamento() = default;

void TContratoEquipamento::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoEquipamento"));
    info->KeyField = QStringLiteral("pk_ContratoEquipamento");
    info->MasterField = QStringLiteral("Fk_Contrato");
    AddFields({QStringLiteral("pk_ContratoEquipamento"), QStringLiteral("fk_Contrato"), QStringLiteral("fk_Equipamento"), QStringLiteral("Ativo")});
}

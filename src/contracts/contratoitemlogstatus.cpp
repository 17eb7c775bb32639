/*
 * Maps a contract item's log of situation changes to table ContratoItemLogStatus, keyed by
 * pk_ContratoItemLogStatus. It sets no master field, so it is not tied to a master object's key.
 */
#include "contratoitemlogstatus.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TContratoItemLogStatus::TContratoItemLogStatus(QObject* owner)
    : TBusiness(owner)
{
}

TContratoItemLogStatus::~TContratoItemLogStatus() = default;

void TContratoItemLogStatus::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoItemLogStatus"));
    info->KeyField = QStringLiteral("pk_ContratoItemLogStatus");
    AddFields({QStringLiteral("pk_contratoItemLogStatus"), QStringLiteral("fk_contratoItem"), QStringLiteral("fk_cooperador"), QStringLiteral("situacao_Antiga"), QStringLiteral("situacao_Nova"), QStringLiteral("data"), QStringLiteral("hora"), QStringLiteral("fk_motivocontratoservico")});
}

#include "contratologstatus.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

// Maps the ContratoLogStatus table: one row per contract status change, with old and new status,
// user, date, and time as text. Unlike the item tables, it sets no master field.
TContratoLogStatus::TContratoLogStatus(QObject* owner)
    : TBusiness(owner)
{
}

TContratoLogStatus::~TContratoLogStatus() = default;

void TContratoLogStatus::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoLogStatus"));
    info->KeyField = QStringLiteral("pk_ContratoLogStatus");
    AddFields({QStringLiteral("pk_contratoLogStatus"), QStringLiteral("fk_contrato"), QStringLiteral("fk_statusAntigo"), QStringLiteral("fk_statusNovo"), QStringLiteral("fk_cooperador"), QStringLiteral("data"), QStringLiteral("hora")});
}

/*
 * Writes one status-change row for a contract. The new status comes from the contract, the user
 * from the session, and the time from the database server's clock.
 */
#include "contratologstatushandle.h"

#include "contrato.h"
#include "contratologstatus.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "runtimesession.h"

void TContratoLogStatusHandle::GravaLog(TContrato* contrato, int statusAntigo)
{
    const QDateTime agora = GetDefaultConnection()->DATETIME();
    TContratoLogStatus log;
    log.LoadNew();
    log.Append();
    log.SetFieldAsInteger(TContratoLogStatus::fk_contrato, contrato->GetFieldAsLargeInt(TContrato::pk_contrato));
    log.SetFieldAsInteger(TContratoLogStatus::fk_statusAntigo, statusAntigo);
    log.SetFieldAsInteger(TContratoLogStatus::fk_statusNovo, contrato->Status());
    log.SetFieldAsInteger(TContratoLogStatus::fk_cooperador, RunTimeSession()->GetERPInfo()->IdCooperador);
    // The date column gets midnight of the server date. The time is stored apart as hh:mm:ss text,
    // for example 14:05:09.
    log.SetFieldAsDateTime(TContratoLogStatus::data, QDateTime(agora.date(), QTime()));
    log.SetFieldAsString(TContratoLogStatus::hora, agora.time().toString(QStringLiteral("hh:mm:ss")));
    log.Post();
    log.ApplyUpdates(0);
}

/*
 * Writes one log row for a contract item's change of situation, using a standalone log object that
 * is posted and applied at once. The date and time come from a single read of the connection's
 * DATETIME, split into a date-only field and an "hh:mm:ss" text. The user recorded is the
 * session's IdCooperador.
 */
#include "contratoitemlogstatushandle.h"

#include "contratoitem.h"
#include "contratoitemlogstatus.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "runtimesession.h"

void TContratoItemLogStatusHandle::GravaLog(TContratoItem* item, const QString& situacaoAntiga, int motivo)
{
    const QDateTime agora = GetDefaultConnection()->DATETIME();
    TContratoItemLogStatus log;
    log.LoadNew();
    log.Append();
    log.SetFieldAsInteger(TContratoItemLogStatus::fk_contratoItem,
                          item->GetFieldAsLargeInt(TContratoItem::pk_ContratoItem));
    log.SetFieldAsString(TContratoItemLogStatus::situacao_Antiga, situacaoAntiga);
    log.SetFieldAsString(TContratoItemLogStatus::situacao_Nova, item->GetFieldAsString(TContratoItem::situacao));
    log.SetFieldAsInteger(TContratoItemLogStatus::fk_cooperador, RunTimeSession()->GetERPInfo()->IdCooperador);
    log.SetFieldAsDateTime(TContratoItemLogStatus::data, QDateTime(agora.date(), QTime()));
    log.SetFieldAsString(TContratoItemLogStatus::hora, agora.time().toString(QStringLiteral("hh:mm:ss")));
    // A reason of 0 leaves fk_motivocontratoservico unset.
    if (motivo != 0)
        log.SetFieldAsInteger(TContratoItemLogStatus::fk_motivocontratoservico, motivo);
    log.Post();
    // The log row is applied here, apart from the item's own save.
    log.ApplyUpdates(0);
}

/*
 * Reads and writes the follow-up notes of a document. Each note is an ALLFOLLOWUP row plus an
 * ALLFOLLOWUPLINK row that ties it to the document's origin, kind and key. Lista joins the two
 * tables and resolves the author's login. Adiciona writes both rows together, stamped with the
 * logged user and the workstation's current date and time.
 */
#include "followuphandle.h"

#include "checkacess.h"
#include "wfprocessohandle.h"
#include "kxsql.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"

#include <QDateTime>

std::unique_ptr<TKxDataSet> TFollowUpHandle::Lista(const QString& origem, int tipoDocumento, qint64 chave)
{
    // The LEFT JOIN keeps notes whose author row is gone, showing an empty login. PK_FOLLOWUP
    // breaks ties between notes of the same second, newest first.
    std::unique_ptr<TKxDataSet> lista(TKxDataSet::CreateQuery(QStringLiteral(
        "SELECT F.PK_FOLLOWUP, F.DATA, F.HORA, COALESCE(C.LOGIN, '') AS USUARIO, F.OBS FROM ALLFOLLOWUP F "
        "INNER JOIN ALLFOLLOWUPLINK L ON L.FK_FOLLOWUP = F.PK_FOLLOWUP "
        "LEFT JOIN WFCOOPERADOR C ON C.PK_COOPERADOR = F.FK_COOPERADOR "
        "WHERE L.PK_ORIGEM = :CHAVE AND L.PK_ORIGEMDOC = :TIPO AND (L.ORIGEM = :ORIGEM OR L.ORIGEM IS NULL) "
        "ORDER BY F.DATA DESC, F.HORA DESC, F.PK_FOLLOWUP DESC")));
    lista->SetParamByName(QStringLiteral("CHAVE"), chave);
    lista->SetParamByName(QStringLiteral("TIPO"), tipoDocumento);
    // Trimmed the same way Adiciona stores it; links stored with a null ORIGEM match any origin.
    lista->SetParamByName(QStringLiteral("ORIGEM"), origem.trimmed());
    lista->Open();
    return lista;
}

qint64 TFollowUpHandle::Adiciona(const QString& origem, int tipoDocumento, qint64 chave, qint64 cliFor,
                                 const QString& texto, TKxConnection* connection)
{
    // Both checks run before any database work, so nothing is written for a blank text or an
    // unsaved document (key 0 or less).
    if (texto.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Informe o texto do follow-up."));
    if (chave <= 0)
        throw EKxError(QStringLiteral("-Grave o documento antes de registrar um follow-up."));
    TKxConnection* conexao = connection ? connection : GetDefaultConnection();
    return kxsql::Grava(conexao, [&] {
        // One clock read feeds both DATA and HORA, so the two cannot fall on different sides of
        // midnight.
        const QDateTime agora = QDateTime::currentDateTime();
        const qint64 followUp = conexao->NextID(QStringLiteral("ALLFOLLOWUP"), true);
        // HORA is stored as zero-padded "hh:mm:ss" text, so sorting it as text in Lista keeps time
        // order within a day. A client key of 0 or less is stored as null.
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO ALLFOLLOWUP (PK_FOLLOWUP, FK_COOPERADOR, FK_FOLLOWUPHIST, OBS, DATA, "
                                   "HORA, FK_CLIFOR) VALUES (:PK, :COOPERADOR, :HIST, :OBS, :DATA, :HORA, :CLIFOR)"),
                    {{QStringLiteral("PK"), followUp},
                     {QStringLiteral("COOPERADOR"), CheckAcess()->IdCooperador()},
                     {QStringLiteral("HIST"), TWfProcessoHandle::HistoricoPadrao},
                     {QStringLiteral("OBS"), texto.trimmed()},
                     {QStringLiteral("DATA"), agora.date()},
                     {QStringLiteral("HORA"), agora.time().toString(QStringLiteral("hh:mm:ss"))},
                     {QStringLiteral("CLIFOR"), cliFor > 0 ? QVariant(cliFor) : QVariant()}});
        // A blank origin is stored as null, which Lista then matches for every origin with this
        // kind and key.
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO ALLFOLLOWUPLINK (PK_FOLLOWUPLINK, FK_FOLLOWUP, PK_ORIGEM, PK_ORIGEMDOC, "
                                   "ORIGEM) VALUES (:PK, :FOLLOWUP, :CHAVE, :TIPO, :ORIGEM)"),
                    {{QStringLiteral("PK"), conexao->NextID(QStringLiteral("ALLFOLLOWUPLINK"), true)},
                     {QStringLiteral("FOLLOWUP"), followUp},
                     {QStringLiteral("CHAVE"), chave},
                     {QStringLiteral("TIPO"), tipoDocumento},
                     {QStringLiteral("ORIGEM"), origem.trimmed().isEmpty() ? QVariant() : QVariant(origem.trimmed())}});
        // The note's key, not the link's, is the value handed back through Grava.
        return followUp;
    });
}

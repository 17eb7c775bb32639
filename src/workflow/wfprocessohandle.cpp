#include "wfprocessohandle.h"

#include "checkacess.h"
#include "kxsql.h"

#include "kxconnection.h"

#include <QDate>
#include <QTime>

namespace {

// Dates at or before the day the program's date numbers start from mean "no date".
bool TemData(const QDateTime& value)
{
    return value.isValid() && value > QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace

void TWfProcessoHandle::RegistraFollowUp(qint64 idDoc, qint64 idCliFor, int historico,
                                         const QDateTime& proximoContato, const QString& texto,
                                         TKxConnection* connection)
{
    TKxConnection* conexao = connection ? connection : GetDefaultConnection();
    kxsql::TTransacaoPropria tx(conexao);
    const QDateTime agora = QDateTime::currentDateTime();
    const qint64 idFollowUp = conexao->NextID(QStringLiteral("ALLFOLLOWUP"), true);
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO ALLFOLLOWUP (PK_FOLLOWUP, FK_COOPERADOR, FK_FOLLOWUPHIST, OBS, DATA, HORA, "
                               "FK_CLIFOR, DTPROXIMOCONTATO) "
                               "VALUES (:PK, :COOPERADOR, :HIST, :OBS, :DATA, :HORA, :CLIFOR, :PROXIMO)"),
                {{QStringLiteral("PK"), idFollowUp},
                 {QStringLiteral("COOPERADOR"), CheckAcess()->IdCooperador()},
                 {QStringLiteral("HIST"), historico > 0 ? historico : HistoricoPadrao},
                 {QStringLiteral("OBS"), texto},
                 {QStringLiteral("DATA"), agora.date()},
                 {QStringLiteral("HORA"), agora.time().toString(QStringLiteral("hh:mm:ss"))},
                 {QStringLiteral("CLIFOR"), idCliFor},
                 {QStringLiteral("PROXIMO"), TemData(proximoContato) ? QVariant(proximoContato) : QVariant()}});
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO ALLFOLLOWUPLINK (PK_FOLLOWUPLINK, FK_FOLLOWUP, PK_ORIGEM, PK_ORIGEMDOC) "
                               "VALUES (:PK, :FOLLOWUP, :ORIGEM, :TIPO)"),
                {{QStringLiteral("PK"), conexao->NextID(QStringLiteral("ALLFOLLOWUPLINK"), true)},
                 {QStringLiteral("FOLLOWUP"), idFollowUp},
                 {QStringLiteral("ORIGEM"), idDoc},
                 {QStringLiteral("TIPO"), TipoDocPedido}});
    tx.Commit();
}

QString TWfProcessoHandle::MontaReferencia(qint64 idDoc, const QString& numDoc, const QString& cliente,
                                           const QString& atividade, qint64 idCliFor, int tag)
{
    return QStringLiteral("ID_DOC:%1;NUM_DOC:%2;CLIENTE:%3;ACT:%4;FK_CLIFOR:%5;TAG:%6")
        .arg(QString::number(idDoc), numDoc, cliente, atividade, QString::number(idCliFor), QString::number(tag));
}

/*
 * Creates workflow tasks and moves their recipient rows through a status cycle, while keeping a
 * running history in each task's OBS text. Each changing call runs its steps inside kxsql::Grava
 * on one connection and signals failure by throwing EKxError with a message that starts with "-".
 * New recipient rows start at status '0'. Taking over sets '4' and adds a row for IdUsuarioAlerta,
 * transferring sets '2' and adds a row for the new recipient, refusing sets '3' and executing sets
 * '1'. SetAlertas picks the owners that VerificaAlertas polls, and TarefaManager hands out one
 * shared instance.
 */
#include "tarefamanager.h"

#include "checkacess.h"
#include "wfprocessohandle.h"
#include "kxsql.h"

#include "kxconnection.h"
#include "kxexception.h"

#include <QStringList>

#include <memory>


namespace {

// Separator placed before each history entry appended to OBS.
const QString kTarefaLinha = QStringLiteral("\r\n");

// Negative keys are stored as NULL, while zero is kept as a value. For example, an IdAtividade of
// -1 becomes NULL.
QVariant TarefaNulo(qint64 value)
{
    return value < 0 ? QVariant() : QVariant(value);
}

// An invalid date-time, such as a default-constructed one, is stored as NULL.
QVariant TarefaDataOuNulo(const QDateTime& value)
{
    return value.isValid() ? QVariant(value) : QVariant();
}

} // namespace

TTarefaManager::TTarefaManager(TKxConnection* connection)
    : m_connection(connection)
{
}

// Evaluated on every call: without a held connection, the default connection is used at that
// moment, not one fixed at construction.
TKxConnection* TTarefaManager::Connection() const
{
    return m_connection ? m_connection.data() : GetDefaultConnection();
}

// Inserts the task under a fresh key, then its first recipient row, then a document link when one
// is set, and returns the task key. The posting time comes from the server's CURRENT_TIMESTAMP,
// and the title is written into OBS after "# ", which starts the history.
qint64 TTarefaManager::GravaTarefa()
{
    return kxsql::Grava(Connection(), [&] {
        const qint64 idTarefa = Connection()->NextID(QStringLiteral("WFTAREFA"), true);
        kxsql::Exec(Connection(),
             QStringLiteral("INSERT INTO WFTAREFA (PK_TAREFA, FK_ATIVIDADE, FK_COOPERADOR_POST, PRIORIDADE, DTPOSTAGEM, "
                            "DTPREVISTA, LIMITE, COMENTARIOS, OBS, PARAMETROS, FK_TIPOTAREFA, FK_CATEGORIATAREFA, "
                            "FK_CLIFOR, FK_CONTATO, VISIBILIDADE, FK_PROCESSO, ETAPAPROCESSO, FK_DOC, ACTION) "
                            "VALUES (:PK, :ATIVIDADE, :POST, :PRIORIDADE, CURRENT_TIMESTAMP, :PREVISTA, :LIMITE, "
                            ":COMENTARIOS, :OBS, :PARAMETROS, :TIPO, :CATEGORIA, :CLIFOR, :CONTATO, :VISIBILIDADE, "
                            ":PROCESSO, :ETAPA, :DOC, :ACAO)"),
             {{QStringLiteral("PK"), idTarefa},
              {QStringLiteral("ATIVIDADE"), TarefaNulo(IdAtividade)},
              {QStringLiteral("POST"), IdCooperadorPost},
              {QStringLiteral("PRIORIDADE"), Prioridade},
              {QStringLiteral("PREVISTA"), TarefaDataOuNulo(DtPrevista)},
              {QStringLiteral("LIMITE"), Limite},
              {QStringLiteral("COMENTARIOS"), Comentarios},
              {QStringLiteral("OBS"), QStringLiteral("# ") + Titulo},
              {QStringLiteral("PARAMETROS"), Parametros},
              {QStringLiteral("TIPO"), TipoTarefa},
              {QStringLiteral("CATEGORIA"), CategoriaTarefa},
              {QStringLiteral("CLIFOR"), CliFor},
              {QStringLiteral("CONTATO"), Contato},
              {QStringLiteral("VISIBILIDADE"), Visibilidade},
              {QStringLiteral("PROCESSO"), Processo},
              {QStringLiteral("ETAPA"), EtapaProcesso},
              {QStringLiteral("DOC"), FkDoc},
              {QStringLiteral("ACAO"), Action}});
        // The first recipient comes from Destinatario and IdDestinatario and starts waiting with
        // status '0'.
        NovoDestinatario(idTarefa, Destinatario, IdDestinatario);
        // The WFTAREFADOC link, which TarefaDoDocumento searches, is written only when IdDoc is
        // above 0 and TipoDoc is nonzero. FkDoc goes into the task row regardless.
        if (IdDoc > 0 && TipoDoc != 0)
            kxsql::Exec(Connection(),
                 QStringLiteral("INSERT INTO WFTAREFADOC (PK_TAREFADOC, FK_TAREFA, FK_TIPODOC, ID_DOC) "
                                "VALUES (:PK, :TAREFA, :TIPO, :DOC)"),
                 {{QStringLiteral("PK"), Connection()->NextID(QStringLiteral("WFTAREFADOC"), true)},
                  {QStringLiteral("TAREFA"), idTarefa},
                  {QStringLiteral("TIPO"), TipoDoc},
                  {QStringLiteral("DOC"), IdDoc}});
        return idTarefa;
    });
}

// Takes a waiting recipient row over for IdUsuarioAlerta. It marks that row '4', records a
// follow-up for tasks at a process stage, appends to the history and sets DTFIMEXEC. It returns
// the key of the new recipient row addressed to that user.
qint64 TTarefaManager::AssumeTarefa(qint64 idTarefaDestinatario, const QDateTime& dataFim)
{
    return kxsql::Grava(Connection(), [&] {
        TDestinatarioRow row;
        if (!LeDestinatario(idTarefaDestinatario, row))
            throw EKxError(QStringLiteral("-Tarefa Destinatário não registrada. Não pode ser assumida."));
        // This early check gives a clear message. The conditional UPDATE below still guards the
        // case where another user changes the row after this read.
        if (row.Status != QLatin1String(StatusAguardando))
            throw EKxError(QStringLiteral("-A Tarefa já foi assumida por outro Colaborador!"));
        // Only a row still waiting changes, so that of two users taking the
        // same task over the second one is refused.
        if (kxsql::Exec(Connection(),
                 QStringLiteral("UPDATE WFTAREFADESTINATARIO SET STATUS = '4' WHERE PK_TAREFADESTINATARIO = :PK "
                                "AND STATUS = '0'"),
                 {{QStringLiteral("PK"), row.Key}})
            == 0)
            throw EKxError(QStringLiteral("-A Tarefa já foi assumida por outro Colaborador!"));
        // Columns by position: 0 key, 1 OBS, 2 DTFIMEXEC, 3 process, 4 stage, 5 parameters.
        const QVector<kxsql::TRow> tarefa = kxsql::Select(Connection(),
            QStringLiteral("SELECT PK_TAREFA, OBS, DTFIMEXEC, FK_PROCESSO, ETAPAPROCESSO, PARAMETROS FROM WFTAREFA "
                           "WHERE PK_TAREFA = :PK"),
            {{QStringLiteral("PK"), row.IdTarefa}});
        if (tarefa.isEmpty())
            throw EKxError(QStringLiteral("-Tarefa não registrada. Não pode ser assumida."));
        // The stored end date is kept unless the caller passes a valid one.
        QVariant fimExec = tarefa[0][2];
        if (dataFim.isValid())
            fimExec = dataFim;
        const int etapa = int(kxsql::Key(tarefa[0][4]));
        // Only a task at a process stage, one whose stage is not 0, records a follow-up.
        if (etapa != 0) {
            // Parameters are ";"-separated. Item 0 holds the document key and item 4 the party
            // key, and each may carry its prefix in any letter case. For example,
            // "ID_DOC:125;a;b;c;fk_clifor:7" yields 125 and 7.
            const QStringList itens = kxsql::Text(tarefa[0][5]).split(QLatin1Char(';'));
            // A key that is not a number would link the follow-up to no document
            // (or to the wrong one): the take-over is refused and nothing is written.
            const auto item = [&](int i, const QString& prefixo) {
                // A missing item reads as an empty text, which then fails the number check and
                // refuses the take-over.
                QString texto = itens.value(i);
                if (texto.startsWith(prefixo, Qt::CaseInsensitive))
                    texto.remove(0, prefixo.size());
                bool ok = false;
                const qint64 chave = texto.trimmed().toLongLong(&ok);
                if (!ok)
                    throw EKxError(QStringLiteral("-Parâmetros da Tarefa inválidos: \"%1\" não é um código.")
                                       .arg(texto.trimmed()));
                return chave;
            };
            // The follow-up text names the user known to the access checker, while the history
            // line and the new recipient row use IdUsuarioAlerta.
            TCooperadorReg logado;
            CheckAcess()->GetCooperador(CheckAcess()->IdCooperador(), logado);
            const qint64 idDoc = item(0, QStringLiteral("ID_DOC:"));
            const qint64 idCliFor = item(4, QStringLiteral("FK_CLIFOR:"));
            TWfProcessoHandle::RegistraFollowUp(idDoc, idCliFor, 0, fimExec.toDateTime(),
                                                QStringLiteral("Tarefa Referente a Etapa: ") + QString::number(etapa)
                                                    + QStringLiteral(" foi assumida pelo usuario: ") + logado.Nome,
                                                Connection());
        }
        // The old history is kept and the new line is added after a CRLF, stamped with the
        // server's current time as text.
        const QString obs = kxsql::Text(tarefa[0][1]) + kTarefaLinha
            + QStringLiteral("#O Colaborador %1 assumiu a Tarefa, em %2.")
                  .arg(NomeCooperador(IdUsuarioAlerta), kxsql::AgoraTexto(Connection()));
        kxsql::Exec(Connection(), QStringLiteral("UPDATE WFTAREFA SET OBS = :OBS, DTFIMEXEC = :FIM WHERE PK_TAREFA = :PK"),
             {{QStringLiteral("OBS"), obs}, {QStringLiteral("FIM"), fimExec}, {QStringLiteral("PK"), row.IdTarefa}});
        // The new row is always addressed to a user, never to a cell, whatever the taken-over row
        // was addressed to.
        return NovoDestinatario(row.IdTarefa, DestinatarioCooperador, IdUsuarioAlerta);
    });
}

// paraCelula equal to DestinatarioCelula makes idNovo a cell key, and any other value makes it a
// user key. The old recipient row is marked '2' and a new waiting row is added, while the task
// keeps its key. The status of the old row is not read here.
bool TTarefaManager::TransfereTarefa(qint64 idTarefaDestinatario, int paraCelula, qint64 idNovo,
                                     const QString& motivo)
{
    return kxsql::Grava(Connection(), [&] {
        const QString naoRegistrada = QStringLiteral("-Tarefa não registrada. Não pode ser transferida.");
        QString obsAtual;
        // The same message is thrown whether the recipient row or the task is missing.
        const TDestinatarioRow row = LeParaAnotar(idTarefaDestinatario, naoRegistrada, naoRegistrada, obsAtual);
        const bool celula = paraCelula == DestinatarioCelula;
        const QString modelo = celula
            ? QStringLiteral("#Transferência do Colaborador %1 para a Célula %2, em %3 . Motivo: %4;")
            : QStringLiteral("#Transferência do Colaborador %1 para o Colaborador %2, em %3 . Motivo: %4;");
        // The former recipient is named from the row itself, so a row addressed to a cell is named
        // by the cell.
        const QString obs = obsAtual + kTarefaLinha
            + modelo.arg(NomeDestinatario(row.Destinatario, row.IdDestinatario),
                         NomeDestinatario(celula ? DestinatarioCelula : DestinatarioCooperador, idNovo),
                         kxsql::AgoraTexto(Connection()), motivo);
        kxsql::Exec(Connection(), QStringLiteral("UPDATE WFTAREFA SET OBS = :OBS WHERE PK_TAREFA = :PK"),
             {{QStringLiteral("OBS"), obs}, {QStringLiteral("PK"), row.IdTarefa}});
        MudaStatus(row.Key, "2");
        NovoDestinatario(row.IdTarefa, celula ? DestinatarioCelula : DestinatarioCooperador, idNovo);
        return true;
    });
}

// Marks the row '3' and stamps DTRECUSA with the server's time. No new recipient row is created,
// so the task has no waiting recipient afterwards.
bool TTarefaManager::RecusaTarefa(qint64 idTarefaDestinatario, const QString& motivo)
{
    return kxsql::Grava(Connection(), [&] {
        QString obsAtual;
        const TDestinatarioRow row =
            LeParaAnotar(idTarefaDestinatario,
                         QStringLiteral("-Destinatário de Tarefa não registrado. Tarefa não pode ser recusada."),
                         QStringLiteral("-Tarefa não registrada. Não pode ser recusada."), obsAtual);
        const QString obs = obsAtual + kTarefaLinha
            + QStringLiteral("#Recusado pelo Colaborador %1, em %2 . Motivo: %3;")
                  .arg(NomeDestinatario(row.Destinatario, row.IdDestinatario), kxsql::AgoraTexto(Connection()), motivo);
        kxsql::Exec(Connection(),
             QStringLiteral("UPDATE WFTAREFA SET OBS = :OBS, DTRECUSA = CURRENT_TIMESTAMP WHERE PK_TAREFA = :PK"),
             {{QStringLiteral("OBS"), obs}, {QStringLiteral("PK"), row.IdTarefa}});
        MudaStatus(row.Key, "3");
        return true;
    });
}

// Appends an execution line, adding the observations only when they are not blank, stamps
// DTFIMEXEC with the server's time and marks the row '1'.
bool TTarefaManager::ExecutaTarefa(qint64 idTarefaDestinatario, const QString& observacoes)
{
    return kxsql::Grava(Connection(), [&] {
        const QString naoRegistrada = QStringLiteral("-Tarefa não registrada. Não pode ter a execução registrada.");
        QString obsAtual;
        const TDestinatarioRow row = LeParaAnotar(idTarefaDestinatario, naoRegistrada, naoRegistrada, obsAtual);
        const QString nome = NomeDestinatario(row.Destinatario, row.IdDestinatario);
        const QString agora = kxsql::AgoraTexto(Connection());
        const QString linha = observacoes.trimmed().isEmpty()
            ? QStringLiteral("#Executada pelo Colaborador %1, em %2.").arg(nome, agora)
            : QStringLiteral("#Executada pelo Colaborador %1, em %2. Observações: %3").arg(nome, agora, observacoes);
        kxsql::Exec(Connection(),
             QStringLiteral("UPDATE WFTAREFA SET OBS = :OBS, DTFIMEXEC = CURRENT_TIMESTAMP WHERE PK_TAREFA = :PK"),
             {{QStringLiteral("OBS"), obsAtual + kTarefaLinha + linha}, {QStringLiteral("PK"), row.IdTarefa}});
        MudaStatus(row.Key, "1");
        return true;
    });
}

// Changes only the task's planned date, and an invalid date clears it to NULL. It throws when the
// recipient row is unknown and also when the update touches no task.
bool TTarefaManager::AlteraDataPrevista(qint64 idTarefaDestinatario, const QDateTime& data)
{
    return kxsql::Grava(Connection(), [&] {
        const QString naoRegistrada = QStringLiteral("-Tarefa não registrada. Data prevista não pode ser alterada.");
        TDestinatarioRow row;
        if (!LeDestinatario(idTarefaDestinatario, row))
            throw EKxError(naoRegistrada);
        if (kxsql::Exec(Connection(), QStringLiteral("UPDATE WFTAREFA SET DTPREVISTA = :DATA WHERE PK_TAREFA = :PK"),
                 {{QStringLiteral("DATA"), TarefaDataOuNulo(data)}, {QStringLiteral("PK"), row.IdTarefa}})
            == 0)
            throw EKxError(naoRegistrada);
        return true;
    });
}

// Takes a task key, unlike the other actions, which take a recipient key, and returns whether a
// row was deleted.
bool TTarefaManager::ExcluiTarefa(qint64 idTarefa)
{
    return kxsql::Grava(Connection(), [&] {
        return kxsql::Exec(Connection(), QStringLiteral("DELETE FROM WFTAREFA WHERE PK_TAREFA = :PK"),
                    {{QStringLiteral("PK"), idTarefa}})
            > 0;
    });
}

// Returns a task linked to the document, or -1 when there is none. With several linked tasks, the
// query sets no order, so which one comes back is not fixed.
qint64 TTarefaManager::TarefaDoDocumento(qint64 idDoc, int tipoDoc)
{
    const QVector<kxsql::TRow> rows = kxsql::Select(Connection(),
        QStringLiteral("SELECT DISTINCT FK_TAREFA FROM WFTAREFADOC WHERE FK_TIPODOC = :TIPO AND ID_DOC = :DOC"),
        {{QStringLiteral("TIPO"), tipoDoc}, {QStringLiteral("DOC"), idDoc}});
    return rows.isEmpty() ? -1 : kxsql::Key(rows[0][0]);
}

// An unknown type gives an empty description.
void TTarefaManager::GetDescricaoTipoDoc(int tipoDoc, QString& descricao)
{
    const QVector<kxsql::TRow> rows = kxsql::Select(Connection(),
        QStringLiteral("SELECT DESCRICAO FROM WFTIPODOC WHERE PK_TIPODOC = :TIPO"), {{QStringLiteral("TIPO"), tipoDoc}});
    descricao = rows.isEmpty() ? QString() : kxsql::Text(rows[0][0]);
}

void TTarefaManager::SetAlertas(qint64 idUsuario, qint64 idPublico)
{
    // The counters seen belong to the owner they were read for: after a
    // re-login as someone else his first poll compares with 0 again.
    if (idUsuario != IdUsuarioAlerta) {
        SeqTarefa = SeqDelegada = 0;
        AlertaTarefa = AlertaDelegada = false;
    }
    // The public owner is tracked apart from the user, so changing only one of them keeps the
    // other's counters and flags.
    if (idPublico != IdPublicoAlerta) {
        SeqTarefaPublica = SeqDelegadaPublica = 0;
        AlertaTarefaPublica = AlertaDelegadaPublica = false;
    }
    IdUsuarioAlerta = idUsuario;
    IdPublicoAlerta = idPublico;
}

// All four flags are cleared first, so an owner without a counter row reports no alert. A flag
// rises only when the stored sequence differs from the last one seen. For example, seen 5 and
// stored 7 raises the alert and remembers 7, and the next poll with 7 stays quiet.
void TTarefaManager::VerificaAlertas()
{
    AlertaTarefa = AlertaDelegada = AlertaTarefaPublica = AlertaDelegadaPublica = false;
    LeContador(IdPublicoAlerta, SeqTarefaPublica, SeqDelegadaPublica, AlertaTarefaPublica, AlertaDelegadaPublica);
    LeContador(IdUsuarioAlerta, SeqTarefa, SeqDelegada, AlertaTarefa, AlertaDelegada);
}

void TTarefaManager::LeContador(qint64 owner, qint64& seqTarefa, qint64& seqDelegada, bool& alertaTarefa,
                                bool& alertaDelegada)
{
    // Only owner rows with TIPO_OWNER '0' are read, and the first row returned is the one used.
    const QVector<kxsql::TRow> rows = kxsql::Select(Connection(),
        QStringLiteral("SELECT ID_SEQTAREFA, ID_SEQDELEGADA FROM WFTAREFAALERT "
                       "WHERE ID_ALERTOWNER = :OWNER AND TIPO_OWNER = '0'"),
        {{QStringLiteral("OWNER"), owner}});
    if (rows.isEmpty())
        return;
    const qint64 tarefa = kxsql::Key(rows[0][0]);
    const qint64 delegada = kxsql::Key(rows[0][1]);
    alertaTarefa = tarefa != seqTarefa;
    alertaDelegada = delegada != seqDelegada;
    seqTarefa = tarefa;
    seqDelegada = delegada;
}

// Fills row from the recipient table. It returns false and leaves row untouched when the key is
// unknown.
bool TTarefaManager::LeDestinatario(qint64 key, TDestinatarioRow& row)
{
    const QVector<kxsql::TRow> rows = kxsql::Select(Connection(),
        QStringLiteral("SELECT PK_TAREFADESTINATARIO, FK_TAREFA, DESTINATARIO, FK_DESTINATARIO, STATUS "
                       "FROM WFTAREFADESTINATARIO WHERE PK_TAREFADESTINATARIO = :PK"),
        {{QStringLiteral("PK"), key}});
    if (rows.isEmpty())
        return false;
    row.Key = kxsql::Key(rows[0][0]);
    row.IdTarefa = kxsql::Key(rows[0][1]);
    row.Destinatario = int(kxsql::Key(rows[0][2]));
    row.IdDestinatario = kxsql::Key(rows[0][3]);
    // Trimmed, so trailing spaces in STATUS do not break the comparison with StatusAguardando.
    row.Status = kxsql::Text(rows[0][4]).trimmed();
    return true;
}

// existe tells a missing task apart from one whose OBS is empty or NULL.
QString TTarefaManager::LeObs(qint64 idTarefa, bool& existe)
{
    const QVector<kxsql::TRow> rows = kxsql::Select(Connection(), QStringLiteral("SELECT OBS FROM WFTAREFA WHERE PK_TAREFA = :PK"),
                                      {{QStringLiteral("PK"), idTarefa}});
    existe = !rows.isEmpty();
    return existe ? kxsql::Text(rows[0][0]) : QString();
}

// Reads the recipient row and its task's current history, throwing semDestinatario or semTarefa.
// The callers append their line to obs and write the whole text back.
TTarefaManager::TDestinatarioRow TTarefaManager::LeParaAnotar(qint64 key, const QString& semDestinatario,
                                                              const QString& semTarefa, QString& obs)
{
    TDestinatarioRow row;
    if (!LeDestinatario(key, row))
        throw EKxError(semDestinatario);
    bool existe = false;
    obs = LeObs(row.IdTarefa, existe);
    if (!existe)
        throw EKxError(semTarefa);
    return row;
}

// Sets the status without any condition on the current one; only AssumeTarefa guards its update.
void TTarefaManager::MudaStatus(qint64 key, const char* status)
{
    kxsql::Exec(Connection(),
                QStringLiteral("UPDATE WFTAREFADESTINATARIO SET STATUS = :STATUS WHERE PK_TAREFADESTINATARIO = :PK"),
                {{QStringLiteral("STATUS"), QString::fromLatin1(status)}, {QStringLiteral("PK"), key}});
}

QString TTarefaManager::NomeCooperador(qint64 id)
{
    const QVector<kxsql::TRow> rows = kxsql::Select(Connection(),
        QStringLiteral("SELECT NOME FROM WFCOOPERADOR WHERE PK_COOPERADOR = :PK"), {{QStringLiteral("PK"), id}});
    return rows.isEmpty() ? QString() : kxsql::Text(rows[0][0]);
}

// A row addressed to a cell is named by the cell.
QString TTarefaManager::NomeDestinatario(int destinatario, qint64 id)
{
    if (destinatario != DestinatarioCelula)
        return NomeCooperador(id);
    const QVector<kxsql::TRow> rows = kxsql::Select(Connection(), QStringLiteral("SELECT NOME FROM WFCELULA WHERE PK_CELULA = :PK"),
                                      {{QStringLiteral("PK"), id}});
    return rows.isEmpty() ? QString() : kxsql::Text(rows[0][0]);
}

// Each recipient row gets its own key and starts waiting with status '0'. The key is returned, so
// that AssumeTarefa can hand it to the caller.
qint64 TTarefaManager::NovoDestinatario(qint64 idTarefa, int destinatario, qint64 idDestinatario)
{
    const qint64 key = Connection()->NextID(QStringLiteral("WFTAREFADESTINATARIO"), true);
    kxsql::Exec(Connection(),
         QStringLiteral("INSERT INTO WFTAREFADESTINATARIO (PK_TAREFADESTINATARIO, FK_TAREFA, DESTINATARIO, "
                        "FK_DESTINATARIO, STATUS) VALUES (:PK, :TAREFA, :TIPO, :DEST, '0')"),
         {{QStringLiteral("PK"), key},
          {QStringLiteral("TAREFA"), idTarefa},
          {QStringLiteral("TIPO"), destinatario},
          {QStringLiteral("DEST"), idDestinatario}});
    return key;
}

namespace {
std::unique_ptr<TTarefaManager> g_tarefaManager;
}

// One shared manager on the default connection, made on the first call. After FreeTarefaManager
// the next call builds a fresh one that carries none of the previous alert state.
TTarefaManager* TarefaManager()
{
    if (!g_tarefaManager)
        g_tarefaManager = std::make_unique<TTarefaManager>();
    return g_tarefaManager.get();
}

void FreeTarefaManager()
{
    g_tarefaManager.reset();
}

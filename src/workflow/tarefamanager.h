#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>

class TKxConnection;

// A workflow task and its writer: the fields describe the next task to write
// and keep their values from one task to the next, so a caller sets what its
// task needs before GravaTarefa. It also records what happens to a task's
// addressee rows and polls the alert counters of the task list.
//
// Every writing operation runs in the connection's open transaction or, when
// none is open, in one of its own that it commits, or rolls back and raises
// the failure's message again. Missing rows are refusals ("-...") and write nothing.
class TTarefaManager final {
public:
    // Nil: the default connection.
    explicit TTarefaManager(TKxConnection* connection = nullptr);
    TTarefaManager(const TTarefaManager&) = delete;
    TTarefaManager& operator=(const TTarefaManager&) = delete;

    QString ClassName() const { return QStringLiteral("TTarefaManager"); }

    // Addressee kinds and the states of an addressee row.
    enum { DestinatarioCooperador = 0, DestinatarioCelula = 1 };
    static constexpr const char* StatusAguardando = "0";
    static constexpr const char* StatusExecutada = "1";
    static constexpr const char* StatusTransferida = "2";
    static constexpr const char* StatusRecusada = "3";
    static constexpr const char* StatusAssumida = "4";

    // --- the task to write
    int Limite = 0;                  // days after the planned date
    qint64 IdCooperadorPost = 0;     // author
    qint64 IdAtividade = 0;          // negative: no activity (null)
    int Prioridade = 0;
    QString Comentarios;
    QDateTime DtPrevista;
    int Destinatario = 0;            // 0 a user, 1 a cell
    qint64 IdDestinatario = 0;
    qint64 TipoTarefa = 0;
    qint64 CategoriaTarefa = 0;
    qint64 CliFor = 0;
    qint64 Contato = 0;
    int Visibilidade = 0;

    // --- alerts: set by VerificaAlertas when a counter moved since the last poll
    bool AlertaTarefa = false;
    bool AlertaDelegada = false;
    bool AlertaTarefaPublica = false;
    bool AlertaDelegadaPublica = false;
    qint64 SeqTarefa = 0;
    qint64 SeqDelegada = 0;
    qint64 SeqTarefaPublica = 0;
    qint64 SeqDelegadaPublica = 0;
    qint64 IdUsuarioAlerta = 0;      // also the user who takes tasks over
    qint64 IdPublicoAlerta = 0;

    QString Parametros;              // XML text
    QString Titulo;                  // first line of the history
    qint64 IdDoc = 0;                // document link, written when both are set
    int TipoDoc = 0;
    qint64 Processo = 0;
    int EtapaProcesso = 0;
    qint64 FkDoc = 0;
    QString Action;

    TKxConnection* Connection() const;

    // The new task's key.
    qint64 GravaTarefa();
    // A user (IdUsuarioAlerta) takes over a task addressed to his cell; the key of his new row.
    // A stage of a sales process also records a follow-up of its document and
    // client, in the same transaction.
    qint64 AssumeTarefa(qint64 idTarefaDestinatario, const QDateTime& dataFim);
    bool TransfereTarefa(qint64 idTarefaDestinatario, int paraCelula, qint64 idNovo, const QString& motivo);
    bool RecusaTarefa(qint64 idTarefaDestinatario, const QString& motivo);
    bool ExecutaTarefa(qint64 idTarefaDestinatario, const QString& observacoes);
    bool AlteraDataPrevista(qint64 idTarefaDestinatario, const QDateTime& data);
    // False when there was no such task. Its addressees and document links go with it.
    bool ExcluiTarefa(qint64 idTarefa);

    // -1 when the document has no task.
    qint64 TarefaDoDocumento(qint64 idDoc, int tipoDoc);
    void GetDescricaoTipoDoc(int tipoDoc, QString& descricao);

    void SetAlertas(qint64 idUsuario, qint64 idPublico);
    void VerificaAlertas();

private:
    struct TDestinatarioRow {
        qint64 Key = 0;
        qint64 IdTarefa = 0;
        int Destinatario = 0;
        qint64 IdDestinatario = 0;
        QString Status;
    };
    bool LeDestinatario(qint64 key, TDestinatarioRow& row);
    QString NomeDestinatario(int destinatario, qint64 id);
    QString NomeCooperador(qint64 id);
    QString LeObs(qint64 idTarefa, bool& existe);
    // The addressee row and its task's history, for a line added to it;
    // `semDestinatario` and `semTarefa` are the refusals when either is gone.
    TDestinatarioRow LeParaAnotar(qint64 key, const QString& semDestinatario, const QString& semTarefa, QString& obs);
    void MudaStatus(qint64 key, const char* status);
    qint64 NovoDestinatario(qint64 idTarefa, int destinatario, qint64 idDestinatario);
    void LeContador(qint64 owner, qint64& seqTarefa, qint64& seqDelegada, bool& alertaTarefa, bool& alertaDelegada);

    // Nil: whatever the default connection is at each call.
    QPointer<TKxConnection> m_connection;
};

// The program-wide writer, created on first use on the default connection.
TTarefaManager* TarefaManager();
void FreeTarefaManager();

/*
 * Tests that taking over a sales-process stage task, and direct calls to
 * TWfProcessoHandle::RegistraFollowUp, each write one ALLFOLLOWUP row with its ALLFOLLOWUPLINK
 * row. FollowUpTest posts cell tasks through the shared TTarefaManager, takes them over as ANA,
 * and reads the rows back with raw SQL. The cases check the recorded fields, that a stage-0 task
 * writes nothing, that a failing follow-up undoes the take-over, how history and next-contact
 * values are stored, and that an open transaction of the caller governs the insert.
 */
#include "workflow_fixture.h"

#include "wfprocessohandle.h"

#include "kxexception.h"

#include <QRegularExpression>

namespace {

class FollowUpTest : public WorkflowTest {
protected:
    // A task for the COMPRAS cell (ANA's), a stage of a sales process when `etapa` is set.
    qint64 PostaEtapa(int etapa, const QString& parametros)
    {
        // BRUNO posts to the COMPRAS cell, whose only member is ANA, the user logged in by the
        // fixture.
        TTarefaManager* t = TarefaManager();
        t->IdCooperadorPost = Bruno;
        t->Destinatario = TTarefaManager::DestinatarioCelula;
        t->IdDestinatario = Compras;
        t->IdAtividade = -1;
        t->Titulo = QStringLiteral("Visitar o cliente");
        t->EtapaProcesso = etapa;
        t->Parametros = parametros;
        const qint64 tarefa = t->GravaTarefa();
        // GravaTarefa returns the task key, but the take-over works on the recipient row, so that
        // row's key is looked up by FK_TAREFA.
        return Valor("SELECT PK_TAREFADESTINATARIO FROM WFTAREFADESTINATARIO WHERE FK_TAREFA = :T",
                     {{QStringLiteral("T"), tarefa}})
            .toLongLong();
    }
    QString Status(qint64 linha)
    {
        return Valor("SELECT STATUS FROM WFTAREFADESTINATARIO WHERE PK_TAREFADESTINATARIO = :L",
                     {{QStringLiteral("L"), linha}})
            .toString();
    }
    // The follow-ups with their links, oldest first.
    QVector<kxsql::TRow> FollowUps()
    {
        // Tests index these rows by position, from 0 (the cooperator) to 8 (the link's document
        // kind), so the column order must stay as written.
        return Linhas("SELECT F.FK_COOPERADOR, F.FK_FOLLOWUPHIST, F.OBS, F.DATA, F.HORA, F.FK_CLIFOR, "
                      "F.DTPROXIMOCONTATO, L.PK_ORIGEM, L.PK_ORIGEMDOC "
                      "FROM ALLFOLLOWUP F JOIN ALLFOLLOWUPLINK L ON L.FK_FOLLOWUP = F.PK_FOLLOWUP "
                      "ORDER BY F.PK_FOLLOWUP");
    }
};

TEST_F(FollowUpTest, TakingOverASalesStageRecordsTheFollowUpAndItsLink)
{
    TTarefaManager* t = TarefaManager();
    t->SetAlertas(Ana, 0);
    // ID_DOC 77 is expected back as the link's PK_ORIGEM, FK_CLIFOR 55 as the follow-up's
    // FK_CLIFOR, and the link's document kind as TipoDocPedido.
    const qint64 linha = PostaEtapa(3, QStringLiteral("ID_DOC:77;ACT:ACTPEDIDO;X;Y;FK_CLIFOR:55"));
    const QDateTime fim(QDate(2027, 1, 10), QTime(9, 30));
    // fim is the end date passed to the take-over and is expected back as DTPROXIMOCONTATO.
    t->AssumeTarefa(linha, fim);

    const QVector<kxsql::TRow> rows = FollowUps();
    ASSERT_EQ(rows.size(), 1);
    const kxsql::TRow& f = rows[0];
    EXPECT_EQ(f[0].toLongLong(), Ana);
    EXPECT_EQ(f[1].toInt(), TWfProcessoHandle::HistoricoPadrao);
    EXPECT_EQ(f[2].toString(), QStringLiteral("Tarefa Referente a Etapa: 3 foi assumida pelo usuario: ANA"));
    EXPECT_EQ(f[3].toDate(), QDate::currentDate());
    // Only the hh:mm:ss shape of HORA is checked, because the clock time differs between runs.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(f[4].toString()).hasMatch())
        << f[4].toString().toStdString();
    EXPECT_EQ(f[5].toLongLong(), 55);
    EXPECT_EQ(f[6].toDateTime(), fim);
    EXPECT_EQ(f[7].toLongLong(), 77);
    EXPECT_EQ(f[8].toInt(), TWfProcessoHandle::TipoDocPedido);
    // After the take-over the recipient row's status is "4", and no transaction is left open.
    EXPECT_EQ(Status(linha), QStringLiteral("4"));
    EXPECT_FALSE(m_db.Connection()->InTransaction());
}

TEST_F(FollowUpTest, ATaskOutsideAProcessRecordsNoFollowUp)
{
    TTarefaManager* t = TarefaManager();
    t->SetAlertas(Ana, 0);
    // Stage 0 puts the task outside a process, so nothing is recorded even with a valid ID_DOC and
    // FK_CLIFOR.
    t->AssumeTarefa(PostaEtapa(0, QStringLiteral("ID_DOC:77;;;;FK_CLIFOR:55")), QDateTime());
    EXPECT_EQ(Conta("ALLFOLLOWUP"), 0);
    EXPECT_EQ(Conta("ALLFOLLOWUPLINK"), 0);
}

// Whatever stops the follow-up stops the take-over: the task stays waiting
// for the cell and no half follow-up is left.
TEST_F(FollowUpTest, AFailedFollowUpLeavesTheTaskWaiting)
{
    // The constraint lets ID_DOC 13 pass the program's checks but makes the database reject its
    // link row, so this case's failure comes from the database.
    m_db.Execute({"ALTER TABLE ALLFOLLOWUPLINK ADD CONSTRAINT CK_TESTE_ORIGEM CHECK (PK_ORIGEM <> 13)"});
    struct Caso {
        const char* parametros;
        bool recusa;  // a refusal of the program rather than the database's error
    } casos[] = {
        {"ID_DOC:13;;;;FK_CLIFOR:55", false},
        {"ID_DOC:7A;;;;FK_CLIFOR:55", true},
        {"ID_DOC:77;;;;FK_CLIFOR:", true},
        {"ID_DOC:77", true},
    };
    TTarefaManager* t = TarefaManager();
    t->SetAlertas(Ana, 0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.parametros);
        const qint64 linha = PostaEtapa(2, QString::fromLatin1(c.parametros));
        // Counted before the take-over, so the check after it shows that the failure neither added
        // nor removed recipient rows.
        const int destinatarios = Conta("WFTAREFADESTINATARIO");
        try {
            t->AssumeTarefa(linha, QDateTime());
            ADD_FAILURE() << "the take-over went through";
        } catch (const EKxError& e) {
            // A program refusal is recognised by a message starting with '-'; the refused cases
            // are a non-numeric ID_DOC, an empty FK_CLIFOR and missing fields.
            EXPECT_EQ(e.Message().startsWith(QLatin1Char('-')), c.recusa) << e.Message().toStdString();
        }
        EXPECT_EQ(Status(linha), QStringLiteral("0"));
        EXPECT_EQ(Conta("WFTAREFADESTINATARIO"), destinatarios);
        EXPECT_EQ(Conta("ALLFOLLOWUP"), 0);
        EXPECT_EQ(Conta("ALLFOLLOWUPLINK"), 0);
        EXPECT_FALSE(m_db.Connection()->InTransaction());
    }
}

TEST_F(FollowUpTest, HistoryAndNextContactFollowWhatTheCallerGives)
{
    // A history of 0 or -1 falls back to HistoricoPadrao; a null date, or 1899-12-30 at midnight,
    // is stored as null, while the same day at 06:00 is kept as given.
    struct Caso {
        int historico;
        QDateTime proximo;
        int historicoGravado;
        bool semData;
    } casos[] = {
        {0, QDateTime(), TWfProcessoHandle::HistoricoPadrao, true},
        {7, QDateTime(QDate(2026, 5, 4), QTime(0, 0)), 7, false},
        {-1, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), TWfProcessoHandle::HistoricoPadrao, true},
        {7, QDateTime(QDate(1899, 12, 30), QTime(6, 0)), 7, false},
    };
    // Each call uses origin 500 and client 60, and the rows come back in call order, so row i
    // matches case i.
    for (const Caso& c : casos)
        TWfProcessoHandle::RegistraFollowUp(500, 60, c.historico, c.proximo, QStringLiteral("Excluida a Rm 9"));
    const QVector<kxsql::TRow> rows = FollowUps();
    ASSERT_EQ(rows.size(), int(std::size(casos)));
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i][1].toInt(), casos[i].historicoGravado);
        EXPECT_EQ(rows[i][6].isNull(), casos[i].semData);
        if (!casos[i].semData) {
            EXPECT_EQ(rows[i][6].toDateTime(), casos[i].proximo);
        }
        EXPECT_EQ(rows[i][2].toString(), QStringLiteral("Excluida a Rm 9"));
        EXPECT_EQ(rows[i][5].toLongLong(), 60);
        EXPECT_EQ(rows[i][7].toLongLong(), 500);
    }
}

TEST_F(FollowUpTest, ACallersTransactionDecidesTheFollowUp)
{
    TKxConnection* conexao = m_db.Connection();
    // The insert joins the caller's transaction without committing it: the transaction is still
    // open afterwards, and a rollback removes both rows.
    conexao->StartTransaction();
    TWfProcessoHandle::RegistraFollowUp(500, 60, 0, QDateTime(), QStringLiteral("desfeito"));
    EXPECT_TRUE(conexao->InTransaction());
    conexao->Rollback();
    EXPECT_EQ(Conta("ALLFOLLOWUP"), 0);
    EXPECT_EQ(Conta("ALLFOLLOWUPLINK"), 0);

    conexao->StartTransaction();
    TWfProcessoHandle::RegistraFollowUp(500, 60, 0, QDateTime(), QStringLiteral("mantido"));
    conexao->Commit();
    EXPECT_EQ(FollowUps().size(), 1);
}

} // namespace

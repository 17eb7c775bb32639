#include "workflow_fixture.h"

#include "kxexception.h"
#include "tarefalist.h"

#include <QRegularExpression>

#include <functional>

namespace {

class TarefaManagerTest : public WorkflowTest {
protected:
    qint64 Posta(qint64 autor, int destinatario, qint64 id)
    {
        TTarefaManager* t = TarefaManager();
        t->IdCooperadorPost = autor;
        t->Destinatario = destinatario;
        t->IdDestinatario = id;
        t->IdAtividade = -1;
        t->Titulo = QStringLiteral("Ligar ao cliente");
        return t->GravaTarefa();
    }
    qint64 Linha(qint64 idTarefa)
    {
        return Valor("SELECT MAX(PK_TAREFADESTINATARIO) FROM WFTAREFADESTINATARIO WHERE FK_TAREFA = :T",
                     {{QStringLiteral("T"), idTarefa}})
            .toLongLong();
    }
    QString Status(qint64 linha)
    {
        return Valor("SELECT STATUS FROM WFTAREFADESTINATARIO WHERE PK_TAREFADESTINATARIO = :L",
                     {{QStringLiteral("L"), linha}})
            .toString();
    }
    QString Obs(qint64 idTarefa)
    {
        return Valor("SELECT OBS FROM WFTAREFA WHERE PK_TAREFA = :T", {{QStringLiteral("T"), idTarefa}}).toString();
    }
};

TEST_F(TarefaManagerTest, GravaTarefaWritesTaskAddresseeAndDocumentLink)
{
    TTarefaManager* t = TarefaManager();
    const qint64 semAtividade = Posta(Ana, 0, Bruno);
    EXPECT_TRUE(Valor("SELECT FK_ATIVIDADE FROM WFTAREFA WHERE PK_TAREFA = :T", {{"T", semAtividade}}).isNull());
    EXPECT_EQ(Obs(semAtividade), QStringLiteral("# Ligar ao cliente"));
    EXPECT_EQ(Status(Linha(semAtividade)), QStringLiteral("0"));
    EXPECT_EQ(t->TarefaDoDocumento(500, TipoPedido), -1);

    t->IdAtividade = 0;
    t->IdDoc = 500;
    t->TipoDoc = 0;
    const qint64 semTipo = t->GravaTarefa();
    EXPECT_EQ(Valor("SELECT FK_ATIVIDADE FROM WFTAREFA WHERE PK_TAREFA = :T", {{"T", semTipo}}).toInt(), 0);
    EXPECT_EQ(Conta("WFTAREFADOC"), 0);
    t->TipoDoc = TipoPedido;
    const qint64 comDoc = t->GravaTarefa();
    EXPECT_EQ(t->TarefaDoDocumento(500, TipoPedido), comDoc);

    QString descricao = QStringLiteral("x");
    t->GetDescricaoTipoDoc(TipoPedido, descricao);
    EXPECT_EQ(descricao, QStringLiteral("Pedido de Venda"));
    t->GetDescricaoTipoDoc(9999, descricao);
    EXPECT_TRUE(descricao.isEmpty());
}

TEST_F(TarefaManagerTest, AlertsFireForNewTasks)
{
    TTarefaManager* t = TarefaManager();
    t->SetAlertas(Ana, Bruno);
    t->VerificaAlertas();
    EXPECT_FALSE(t->AlertaTarefa || t->AlertaDelegada || t->AlertaTarefaPublica || t->AlertaDelegadaPublica);

    Posta(Bruno, 0, Ana); // to ANA
    t->VerificaAlertas();
    EXPECT_TRUE(t->AlertaTarefa);
    EXPECT_FALSE(t->AlertaDelegada);
    EXPECT_TRUE(t->AlertaDelegadaPublica); // BRUNO posted it
    EXPECT_FALSE(t->AlertaTarefaPublica);
    t->VerificaAlertas();
    EXPECT_FALSE(t->AlertaTarefa || t->AlertaDelegada || t->AlertaTarefaPublica || t->AlertaDelegadaPublica);

    Posta(Ana, 1, Vendas); // to BRUNO's cell, delegated by ANA
    t->VerificaAlertas();
    EXPECT_FALSE(t->AlertaTarefa);
    EXPECT_TRUE(t->AlertaDelegada);
    EXPECT_TRUE(t->AlertaTarefaPublica);
}

TEST_F(TarefaManagerTest, AnotherUserAfterReloginHasHisOwnFirstPoll)
{
    TTarefaManager* t = TarefaManager();
    Posta(Ana, 1, Vendas); // BRUNO's and CARLA's counters now stand at the same row
    t->SetAlertas(Bruno, 0);
    t->VerificaAlertas();
    EXPECT_TRUE(t->AlertaTarefa);
    t->SetAlertas(Bruno, 0); // the same user again keeps what he has seen
    t->VerificaAlertas();
    EXPECT_FALSE(t->AlertaTarefa);

    // CARLA logs in on the same program: her waiting task is news to her.
    t->SetAlertas(Carla, 0);
    t->VerificaAlertas();
    EXPECT_TRUE(t->AlertaTarefa);
}

TEST_F(TarefaManagerTest, TransferRefuseExecuteAndTakeOver)
{
    TTarefaManager* t = TarefaManager();
    t->SetAlertas(Bruno, 0);

    const qint64 tarefa = Posta(Ana, 0, Carla);
    const qint64 linha = Linha(tarefa);
    t->VerificaAlertas();
    EXPECT_TRUE(t->TransfereTarefa(linha, 1, Vendas, QStringLiteral("férias")));
    EXPECT_EQ(Status(linha), QStringLiteral("2"));
    const qint64 daCelula = Linha(tarefa);
    EXPECT_EQ(Status(daCelula), QStringLiteral("0"));
    EXPECT_TRUE(Obs(tarefa).contains(QStringLiteral("\r\n#Transferência do Colaborador CARLA para a Célula VENDAS, em ")));
    EXPECT_TRUE(Obs(tarefa).endsWith(QStringLiteral(" . Motivo: férias;")));
    t->VerificaAlertas();
    EXPECT_TRUE(t->AlertaTarefa); // BRUNO is in VENDAS

    const qint64 minha = t->AssumeTarefa(daCelula, QDateTime());
    EXPECT_EQ(Status(daCelula), QStringLiteral("4"));
    EXPECT_EQ(Status(minha), QStringLiteral("0"));
    EXPECT_TRUE(Obs(tarefa).contains(QStringLiteral("#O Colaborador BRUNO assumiu a Tarefa, em ")));
    for (const char* status : {"4", "1", "2", "3"}) {
        m_db.Execute({QStringLiteral("UPDATE WFTAREFADESTINATARIO SET STATUS = '%1' WHERE PK_TAREFADESTINATARIO = %2")
                          .arg(QString::fromLatin1(status))
                          .arg(daCelula)});
        try {
            t->AssumeTarefa(daCelula, QDateTime());
            FAIL() << "taken over from status " << status;
        } catch (const EKxError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("-A Tarefa já foi assumida por outro Colaborador!"));
        }
    }

    EXPECT_TRUE(t->ExecutaTarefa(minha, QStringLiteral("   ")));
    EXPECT_EQ(Status(minha), QStringLiteral("1"));
    EXPECT_TRUE(Obs(tarefa).contains(QRegularExpression(QStringLiteral("#Executada pelo Colaborador BRUNO, em [^.]*\\.$"))));
    EXPECT_FALSE(Valor("SELECT DTFIMEXEC FROM WFTAREFA WHERE PK_TAREFA = :T", {{"T", tarefa}}).isNull());

    const qint64 outra = Posta(Ana, 0, Diego);
    EXPECT_TRUE(t->RecusaTarefa(Linha(outra), QStringLiteral("não é comigo")));
    EXPECT_EQ(Status(Linha(outra)), QStringLiteral("3"));
    EXPECT_TRUE(Obs(outra).endsWith(QStringLiteral(" . Motivo: não é comigo;")));
    EXPECT_FALSE(Valor("SELECT DTRECUSA FROM WFTAREFA WHERE PK_TAREFA = :T", {{"T", outra}}).isNull());

    const QDateTime data(QDate(2027, 3, 1), QTime(8, 0));
    EXPECT_TRUE(t->AlteraDataPrevista(Linha(outra), data));
    EXPECT_EQ(Valor("SELECT DTPREVISTA FROM WFTAREFA WHERE PK_TAREFA = :T", {{"T", outra}})
                  .value<TKxTimeStamp>()
                  .ToDateTime(),
              data);
}

TEST_F(TarefaManagerTest, MissingRowsAreRefusedAndWriteNothing)
{
    TTarefaManager* t = TarefaManager();
    struct Caso {
        const char* nome;
        std::function<void()> operacao;
        QString mensagem;
    } casos[] = {
        {"assume", [&] { t->AssumeTarefa(999, QDateTime()); },
         QStringLiteral("-Tarefa Destinatário não registrada. Não pode ser assumida.")},
        {"transfere", [&] { t->TransfereTarefa(999, 0, Ana, QString()); },
         QStringLiteral("-Tarefa não registrada. Não pode ser transferida.")},
        {"recusa", [&] { t->RecusaTarefa(999, QString()); },
         QStringLiteral("-Destinatário de Tarefa não registrado. Tarefa não pode ser recusada.")},
        {"executa", [&] { t->ExecutaTarefa(999, QString()); },
         QStringLiteral("-Tarefa não registrada. Não pode ter a execução registrada.")},
        {"replaneja", [&] { t->AlteraDataPrevista(999, QDateTime::currentDateTime()); }, QString()},
    };
    for (const Caso& c : casos) {
        try {
            c.operacao();
            ADD_FAILURE() << c.nome << " passed";
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.IsRefusal()) << c.nome;
            if (!c.mensagem.isEmpty())
                EXPECT_EQ(e.Message(), c.mensagem) << c.nome;
        }
        EXPECT_FALSE(m_db.Connection()->InTransaction()) << c.nome;
    }
    EXPECT_EQ(Conta("WFTAREFADESTINATARIO"), 0);
}

TEST_F(TarefaManagerTest, ExcluiTarefaAndTheCallersTransaction)
{
    TTarefaManager* t = TarefaManager();
    EXPECT_FALSE(t->ExcluiTarefa(999));
    EXPECT_FALSE(m_db.Connection()->InTransaction());

    const qint64 tarefa = Posta(Ana, 0, Bruno);
    EXPECT_TRUE(t->ExcluiTarefa(tarefa));
    EXPECT_EQ(Conta("WFTAREFA"), 0);
    EXPECT_EQ(Conta("WFTAREFADESTINATARIO"), 0);

    // Inside the caller's transaction nothing is committed for him.
    m_db.Connection()->StartTransaction();
    Posta(Ana, 0, Bruno);
    EXPECT_TRUE(m_db.Connection()->InTransaction());
    m_db.Connection()->Rollback();
    EXPECT_EQ(Conta("WFTAREFA"), 0);
}

TEST_F(TarefaManagerTest, TaskListCountsByStateAndMode)
{
    const qint64 pendente = Posta(Bruno, 0, Ana);
    Posta(Bruno, 1, Compras);                      // through ANA's cell
    const qint64 executada = Posta(Bruno, 0, Ana);
    TarefaManager()->ExecutaTarefa(Linha(executada), QString());
    const qint64 delegada = Posta(Ana, 0, Carla);
    TarefaManager()->RecusaTarefa(Linha(delegada), QStringLiteral("não"));
    m_db.Execute({QStringLiteral("UPDATE WFTAREFA SET DTPREVISTA = '2020-01-01', LIMITE = 2 WHERE PK_TAREFA = %1")
                      .arg(pendente)});

    TmanTarefaList lista;
    lista.IdUsuario = Ana;
    lista.UsuarioSelecionado = Carla;
    lista.PreparaConsultas();
    struct Caso {
        int tipo, modo, total;
    } casos[] = {
        {TmanTarefaList::TipoPendentes, 0, 2}, {TmanTarefaList::TipoAtrasadas, 0, 1},
        {TmanTarefaList::TipoExecutadas, 0, 1}, {TmanTarefaList::TipoRecusadas, 1, 1},
        {TmanTarefaList::TipoPendentes, 1, 0}, {TmanTarefaList::TipoRecusadas, 2, 1},
        {TmanTarefaList::TipoTransferidas, 0, 0},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(lista.Contador(c.tipo, c.modo), c.total) << c.tipo << "/" << c.modo;

    // A new task reaches the counts at the next poll.
    int avisos = 0;
    lista.OnChange = [&](TmanTarefaList*) { ++avisos; };
    lista.VerificaAlertas(); // the first poll sees the counters as they are
    avisos = 0;
    Posta(Bruno, 0, Ana);
    lista.VerificaAlertas();
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(lista.Contador(TmanTarefaList::TipoPendentes, 0), 3);
    lista.VerificaAlertas();
    EXPECT_EQ(avisos, 1);
}

} // namespace

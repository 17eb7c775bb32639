// The sales-order facade on a real database: the approval-limit gates of
// orders and quotations, the client firm's integration rows after the
// commit, another workstation's change met while saving, and the reason
// dialog of the cancels.
#include "vendas_fixture.h"

#include "pedidosaidafacade.h"

#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace pedidosaidafacade_test {
namespace {

class PedidoSaidaFacadeTest : public VendasTest {
protected:
    void SetUp() override
    {
        VendasTest::SetUp();
        // User 10 is inserted before CheckAcess loads it, because the access check is loaded for
        // user 10 and the level rows written by Alcada also point at that key.
        m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')"});
        FreeCheckAcess();
        CheckAcess()->Carrega(10, false, false);
        // Every authorisation request screen is replaced by a counter that accepts, so tests read
        // m_solicitacoes instead of showing a window.
        TCheckAutorizacao::Telas.Solicitacao = [this](TCheckAutorizacao&) {
            ++m_solicitacoes;
            return true;
        };
        // Tests overwrite facade hooks such as ObterMotivo. The copy taken here is put back in
        // TearDown, so one test's hook cannot reach the next test.
        m_hooksFacade = TPedidoSaidaFacade::Hooks;
    }

    void TearDown() override
    {
        // Teardown restores the hooks and the screens first. It then frees the level,
        // authorisation and access singletons, so the next SetUp loads them fresh for user 10.
        TPedidoSaidaFacade::Hooks = m_hooksFacade;
        TCheckAutorizacao::Telas = {};
        FreeCheckAlcada();
        FreeCheckAutorizacao();
        FreeCheckAcess();
        VendasTest::TearDown();
    }

    // The user's level of the kind, from 0 to `final`, with the kind in use.
    void Alcada(int tipo, int final)
    {
        // One `tipo` value is used as the key of the level, of the user link and of the use row,
        // and as the level kind. A second call with the same kind would repeat keys, which is why
        // each case empties all three tables first.
        m_db.Execute({
            QStringLiteral("INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
                           "VALUES (%1, 'NIVEL', 'NIVEL', 0, %2, %1)")
                .arg(tipo)
                .arg(final),
            QStringLiteral("INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) "
                           "VALUES (%1, %1, 10)")
                .arg(tipo),
            QStringLiteral("INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (%1, %1)").arg(tipo),
        });
    }

    void EmpresaIntegrada()
    {
        // Company 1 gets the same digits as the configured integration CNPJ, once with punctuation
        // and once without. In these tests, that is the condition under which a release writes
        // integration rows.
        m_db.Execute({"UPDATE ALLEMPRESAS SET CNPJ = '12.345.678/0001-95' WHERE PK_EMPRESAS = 1",
                      "UPDATE CONFIGGERAL SET CNPJINTEGRACAOCLIENTE = '12345678000195'"});
        // The session's company is reloaded, because the CNPJ was changed in the database after
        // the session had loaded it.
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    }

    QString Integracao() { return Texto("SELECT TIPO, CONTEUDO FROM INTEGRACAO ORDER BY PK_INTEGRACAO"); }

    // Reads the stored number straight from the table, independent of any loaded TPedidoSaida, so
    // a renumbering at save time would show here.
    QString Numero(qint64 chave)
    {
        return Texto(QStringLiteral("SELECT NUMERO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = %1").arg(chave));
    }

    // Counts the authorisation requests made through the replaced screen. The approval-limit test
    // resets it before each case.
    int m_solicitacoes = 0;
    TPedidoSaidaFacade::THooks m_hooksFacade;
};

TEST_F(PedidoSaidaFacadeTest, ReleaseGatesFollowTheApprovalLimit)
{
    struct Caso {
        const char* Nome;
        const char* Tipo;  // "2" order, "5" quotation
        int TipoAlcada;    // 0: no limit in use
        int Final;         // the user's level (the document is worth 164,00)
        int Resposta;      // to "Deseja Solicitar Autorização?"
        int Status;
        int Solicitacoes;
    };
    const Caso casos[] = {
        {"order, limits not in use", "2", 0, 0, IDNO, 3, 0},
        {"order within the limit", "2", 7, 1000, IDNO, 3, 0},
        {"order out of limit, not asked", "2", 7, 100, IDNO, 1, 0},
        {"order out of limit, authorisation asked", "2", 7, 100, IDYES, 2, 1},
        {"order ignores the quotation's kind", "2", 17, 100, IDNO, 3, 0},
        {"quotation within the limit", "5", 17, 1000, IDNO, 3, 0},
        {"quotation out of limit, asked", "5", 17, 100, IDYES, 2, 1},
        {"quotation out of limit, not asked", "5", 17, 100, IDNO, 1, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The level tables are emptied before each case, so only that case's level exists. A
        // TipoAlcada of 0 leaves none, which is the "limits not in use" case.
        m_db.Execute({"DELETE FROM WFALCADACOOPERADOR", "DELETE FROM WFALCADAUSO", "DELETE FROM WFALCADA"});
        if (caso.TipoAlcada != 0)
            Alcada(caso.TipoAlcada, caso.Final);
        m_solicitacoes = 0;
        const qint64 chave = PedidoSalvo(1, caso.Tipo);
        // The total is forced after saving, so every case measures the same 164. A level up to
        // 1000 covers it. A level up to 100 does not, so the question is asked: IDNO leaves status
        // 1 with no request, and IDYES makes one request and gives status 2.
        m_db.Execute({QStringLiteral("UPDATE PEDIDONOTA SET TOTALGERAL = 164 WHERE PK_PEDIDONOTA = %1").arg(chave)});
        const QString numero = Numero(chave);
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        ASSERT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::totalGeral), Dec("164"));
        // The scripted sink answers the "Deseja Solicitar Autorização?" box with the case's IDYES
        // or IDNO.
        TKxScriptedMessageSink caixas({caso.Resposta});
        const QString mensagem = MensagemDe([&] {
            // Type "5" (quotation) goes through LiberarOrcamento and every other type through
            // Liberar. The case that pairs an order with kind 17 shows that the order's gate does
            // not look at that kind.
            if (QLatin1String(caso.Tipo) == QLatin1String("5"))
                TPedidoSaidaFacade::LiberarOrcamento(pedido);
            else
                TPedidoSaidaFacade::Liberar(pedido);
        });
        EXPECT_EQ(mensagem, "<no exception>");
        EXPECT_EQ(StatusGravado(chave), caso.Status);
        EXPECT_EQ(m_solicitacoes, caso.Solicitacoes);
        // Releasing never gives the order a new number, then or at its next save.
        EXPECT_EQ(Numero(chave), numero);
        EXPECT_FALSE(pedido.Renumerar);
    }
}

TEST_F(PedidoSaidaFacadeTest, ClientFirmGetsIntegrationRowsAfterReleaseAndReversal)
{
    const qint64 chave = PedidoSalvo(1);
    const QString numero = Numero(chave);

    // Any other company writes nothing.
    TPedidoSaida outro;
    // Company 1 is not yet integrated at this point, so releasing this second order must leave
    // INTEGRACAO empty.
    outro.LoadByPk(PedidoSalvo(1));
    TPedidoSaidaFacade::EfetivarLiberacao(outro);
    EXPECT_EQ(Integracao(), "");

    EmpresaIntegrada();
    TPedidoSaida pedido;
    pedido.LoadByPk(chave);
    TPedidoSaidaFacade::EfetivarLiberacao(pedido);
    EXPECT_EQ(StatusGravado(chave), 3);
    // After the switch, the release commits status 3 and writes rows carrying both the order's
    // number and its key.
    EXPECT_EQ(Integracao(), QStringLiteral("4 %1|0|5 %2").arg(numero).arg(chave));

    // The release's rows are removed, so the comparison below sees only what the reversal writes.
    m_db.Execute({"DELETE FROM INTEGRACAO"});
    TPedidoSaidaFacade::EstornarLiberacao(pedido);
    EXPECT_EQ(StatusGravado(chave), 1);
    EXPECT_EQ(Integracao(), QStringLiteral("4 %1|1").arg(numero));
}

// The integration rows come after the order's commit: their failure must not
// read as a failed release while the order is in fact released.
TEST_F(PedidoSaidaFacadeTest, FailedIntegrationRowLeavesOrderReleasedWithAWarning)
{
    EmpresaIntegrada();
    // The constraint rejects any row of TIPO '5', so the second integration row fails after the
    // order has committed. The order still ends at status 3, and the sink must hold exactly one
    // box, the integration warning.
    m_db.Execute({"ALTER TABLE INTEGRACAO ADD CONSTRAINT CK_INTEGRACAO_TESTE CHECK (TIPO <> '5')"});
    const qint64 chave = PedidoSalvo(1);
    TPedidoSaida pedido;
    pedido.LoadByPk(chave);
    TKxScriptedMessageSink caixas;
    EXPECT_EQ(MensagemDe([&] { TPedidoSaidaFacade::EfetivarLiberacao(pedido); }), "<no exception>");
    EXPECT_EQ(StatusGravado(chave), 3);
    ASSERT_EQ(caixas.Count(), 1);
    EXPECT_TRUE(caixas.Last().Text.startsWith(TPedidoSaidaFacade::MsgIntegracaoFalhou)) << caixas.Last().Text.toStdString();
    // Both rows or none.
    EXPECT_EQ(Integracao(), "");
}

TEST_F(PedidoSaidaFacadeTest, RefusalInsideTheHandleRollsBackAndReachesTheCaller)
{
    // With the credit limit in use, a limit of 100 against a total of 164 makes the handle refuse.
    // The refusal text reaches the caller, and status 1 shows that the release was rolled back.
    Preferencia(QStringLiteral("UTILIZARLIMITECREDITO = '1'"));
    const qint64 chave = PedidoSalvo(1);
    m_db.Execute({"UPDATE ALLCLIFOR SET LIMITECREDITO = 100 WHERE PK_CLIFOR = 100",
                  QStringLiteral("UPDATE PEDIDONOTA SET TOTALGERAL = 164 WHERE PK_PEDIDONOTA = %1").arg(chave)});
    TPedidoSaida pedido;
    pedido.LoadByPk(chave);
    EXPECT_TRUE(MensagemDe([&] { TPedidoSaidaFacade::EfetivarLiberacao(pedido); })
                    .startsWith("-Valor da Venda mais os títulos em aberto superam"));
    EXPECT_EQ(StatusGravado(chave), 1);
}

// Another workstation holds the order's row until it commits: our save meets
// an update conflict after the wait.
class ConflitoTest : public PedidoSaidaFacadeTest {
protected:
    // A second connection updates the order's row to its own value inside an open transaction,
    // which holds the row. A thread commits it after 400 ms while our release is waiting. The
    // thread is joined before returning, because it uses `outra` by reference.
    QString LiberaDuranteOutraEstacao(qint64 chave, TPedidoSaida& pedido)
    {
        TKxConnection* outra = m_db.NewConnection();
        outra->StartTransaction();
        kxsql::Exec(outra,
                    QStringLiteral("UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = FK_PEDIDOSAIDASTATUS "
                                   "WHERE PK_PEDIDONOTA = %1")
                        .arg(chave));
        std::thread estacao([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            outra->Commit();
        });
        const QString mensagem = MensagemDe([&] { TPedidoSaidaFacade::EfetivarLiberacao(pedido); });
        estacao.join();
        return mensagem;
    }
};

TEST_F(ConflitoTest, UpdateConflictWithoutQuestionIsRetriedWhole)
{
    const qint64 chave = PedidoSalvo(1);
    TPedidoSaida pedido;
    pedido.LoadByPk(chave);
    EXPECT_EQ(LiberaDuranteOutraEstacao(chave, pedido), "<no exception>");
    EXPECT_EQ(StatusGravado(chave), 3);
    // A conflict with no question asked is retried from the start: the order ends released, and
    // exactly one release log row exists, not one per attempt.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM LOGTABLE WHERE OPERACAO = 'L' AND PK = '%1'").arg(chave)), 1);
}

TEST_F(ConflitoTest, UpdateConflictAfterTheSupervisorWasAskedIsReportedPlainly)
{
    // With a minimum tolerance of 0 and an item priced at 70, the release goes below the minimum,
    // so the supervisor is asked before the save meets the conflict.
    m_db.Execute({"UPDATE FATPRECOVENDA SET TOLERANCIAMIN = 0 WHERE FK_PRODUTO = 'P1'"});
    TPedidoSaida novo;
    NovoCabecalho(novo);
    NovoItem(novo, "P1", "2", "70");
    Salva(novo);
    const qint64 chave = novo.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    Preferencia(QStringLiteral("VERIFICAPRECOMINTABELA = '1'"));
    int perguntas = 0;
    TPedidoSaidaHandle::Hooks.AutorizacaoLiberacao = [&](const QStringList&, qint64) {
        ++perguntas;
        return true;
    };
    TPedidoSaida pedido;
    pedido.LoadByPk(chave);
    // Once the supervisor has been asked, the conflict is not retried. The question is asked only
    // once, status stays 1, and the caller gets MsgAlteradoOutraEstacao, which starts with '-'
    // like the handle's other refusals.
    EXPECT_EQ(LiberaDuranteOutraEstacao(chave, pedido), TPedidoSaidaFacade::MsgAlteradoOutraEstacao);
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(StatusGravado(chave), 1);
    EXPECT_FALSE(TPedidoSaidaFacade::MsgAlteradoOutraEstacao.isEmpty());
    EXPECT_TRUE(TPedidoSaidaFacade::MsgAlteradoOutraEstacao.startsWith(QLatin1Char('-')));
}

TEST_F(PedidoSaidaFacadeTest, CancelsGoThroughTheReasonDialog)
{
    struct Caso {
        const char* Nome;
        const char* Tipo;
        bool Confirma;
        int Status;
    };
    const Caso casos[] = {
        {"order, dialog closed", "2", false, 1},
        {"order, reason given", "2", true, 7},
        {"quotation, dialog closed", "5", false, 1},
        {"quotation, reason given", "5", true, 7},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The reason dialog is replaced. It fills a reason and returns the case's Confirma, so
        // false behaves as a closed dialog.
        TPedidoSaidaFacade::Hooks.ObterMotivo = [&](QString& observacao, int& motivo) {
            observacao = QStringLiteral("CLIENTE DESISTIU");
            motivo = 0;
            return caso.Confirma;
        };
        const qint64 chave = PedidoSalvo(1, caso.Tipo);
        TPedidoSaida pedido;
        pedido.LoadByPk(chave);
        TKxScriptedMessageSink caixas;
        EXPECT_EQ(MensagemDe([&] {
                      if (QLatin1String(caso.Tipo) == QLatin1String("5"))
                          TPedidoSaidaFacade::CancelarOrcamento(pedido);
                      else
                          TPedidoSaidaFacade::Cancelar(pedido);
                  }),
                  "<no exception>");
        EXPECT_EQ(StatusGravado(chave), caso.Status);
        // A closed dialog leaves status 1 and shows exactly one box with the refusal text. A given
        // reason cancels to status 7 and shows no box.
        EXPECT_EQ(caixas.Texts(), caso.Confirma ? QStringList() : QStringList{"Cancelamento não será processado !"});
    }
}

} // namespace
} // namespace pedidosaidafacade_test

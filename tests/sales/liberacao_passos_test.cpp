// Steps of a release that depend on settings: the workflow process of the
// order's operation, the lot step, and what a quotation's release does to
// its client and to the stock.
#include "vendas_fixture.h"

namespace liberacao_passos_test {
namespace {

// Only GERAWORKFLOW '1' makes OperacaoGeraWorkflow true. '0' and NULL give false, and so does an
// operation key with no row, such as 999.
TEST_F(VendasTest, OperationSaysWhetherItStartsAWorkflow)
{
    struct Caso {
        const char* Valor;  // GERAWORKFLOW of operation 1
        bool Gera;
    };
    // Values are SQL literals put into the UPDATE as they stand, which is why NULL has no quotes.
    const Caso casos[] = {{"'1'", true}, {"'0'", false}, {"NULL", false}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Valor);
        m_db.Execute({QStringLiteral("UPDATE FATOPERNOTA SET GERAWORKFLOW = %1 WHERE PK_OPERNOTA = 1")
                          .arg(QLatin1String(caso.Valor))});
        EXPECT_EQ(TPedidoSaidaHandle::OperacaoGeraWorkflow(1), caso.Gera);
    }
    EXPECT_FALSE(TPedidoSaidaHandle::OperacaoGeraWorkflow(999));
}

// The first start records the first stage on the order; a second start finds
// it and records nothing (the fault: it looked for the order in the wrong
// column of the follow-up link and started the process again every time).
TEST_F(VendasTest, ProcessOfTheOperationStartsOncePerOrder)
{
    const qint64 chave = PedidoSalvo(1);
    // Counts follow-ups of client 100 linked to this order through PK_ORIGEM with PK_ORIGEMDOC
    // 210. A start adds one, and a repeated start must add none.
    const QString seguimentos = QStringLiteral(
        "SELECT COUNT(*) FROM ALLFOLLOWUP F INNER JOIN ALLFOLLOWUPLINK L ON (L.FK_FOLLOWUP = F.PK_FOLLOWUP) "
        "WHERE L.PK_ORIGEM = %1 AND L.PK_ORIGEMDOC = 210 AND F.FK_CLIFOR = 100")
                                    .arg(chave);

    // An operation without a process starts nothing.
    {
        TKxScriptedMessageSink caixas;
        EXPECT_EQ(Executa(chave, [](TPedidoSaida& p) { TPedidoSaidaHandle::IniciaProcesso(p); }, false), QString());
        EXPECT_TRUE(caixas.Texts().isEmpty());
        EXPECT_EQ(Valor(seguimentos), 0);
    }

    // Attaches process 7 to operation 1, so from here on a start takes effect.
    m_db.Execute({"INSERT INTO WFPROCESSO (PK_PROCESSO, DESCRICAO) VALUES (7, 'VENDA CONSULTIVA')",
                  "UPDATE FATOPERNOTA SET FK_PROCESSO = 7 WHERE PK_OPERNOTA = 1"});
    // Two starts on the same order: the first announces stage 1 and records one follow-up, and the
    // second only says the process is already started, with the count still 1.
    const struct {
        const char* Aviso;
        int Seguimentos;
    } passos[] = {
        {"Iniciada a etapa 1 do Processo: VENDA CONSULTIVA", 1},
        {"Processo já iniciado.", 1},
    };
    for (const auto& passo : passos) {
        SCOPED_TRACE(passo.Aviso);
        TKxScriptedMessageSink caixas;
        EXPECT_EQ(Executa(chave, [](TPedidoSaida& p) { TPedidoSaidaHandle::IniciaProcesso(p); }, false), QString());
        EXPECT_EQ(caixas.Texts().join(QLatin1Char('|')), QString::fromUtf8(passo.Aviso));
        EXPECT_EQ(Valor(seguimentos), passo.Seguimentos);
    }

    // Another order of the same operation starts its own.
    const qint64 outro = PedidoSalvo(1);
    TKxScriptedMessageSink caixas;
    EXPECT_EQ(Executa(outro, [](TPedidoSaida& p) { TPedidoSaidaHandle::IniciaProcesso(p); }, false), QString());
    EXPECT_EQ(caixas.Texts().join(QLatin1Char('|')),
              QStringLiteral("Iniciada a etapa 1 do Processo: VENDA CONSULTIVA"));
}

// The lot hook is called, with type S, origin PV and the order key, only when REGISTROPORLOTE and
// LOTENOPEDVENDA are both '1'. When it answers 2, LiberarPedido returns MsgFalhaLotes, leaves
// status 1 and writes no L log row. Every other case ends at status 3 with one L log row.
TEST_F(VendasTest, LotStepRunsOnlyWhenBothSettingsAreOnAndAFailureUndoesTheRelease)
{
    struct Caso {
        const char* Nome;
        const char* PorLote;
        const char* NoPedido;
        int Falhas;  // what the lot form answers
        bool Chamado;
        const char* Mensagem;
        int Status;
        int Logs;
    };
    const QString falha = TPedidoSaidaHandle::MsgFalhaLotes;
    const Caso casos[] = {
        {"lots off", "0", "1", 0, false, "", 3, 1},
        {"lots on, not in the order", "1", "0", 0, false, "", 3, 1},
        {"lots moved", "1", "1", 0, true, "", 3, 1},
        {"lot movement failed", "1", "1", 2, true, "falha", 1, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET REGISTROPORLOTE = '%1', LOTENOPEDVENDA = '%2'")
                          .arg(QLatin1String(caso.PorLote), QLatin1String(caso.NoPedido)),
                      "DELETE FROM LOGTABLE WHERE OPERACAO = 'L'"});
        const qint64 chave = PedidoSalvo(1);
        QStringList chamadas;
        // Hooks is static and stands in for the lot form; each case assigns it again so the answer
        // matches that case.
        TPedidoSaidaHandle::Hooks.ControleLotes = [&](const QString& tipo, const QString& origem, qint64 documento) {
            chamadas << tipo + QLatin1Char(' ') + origem + QLatin1Char(' ') + QString::number(documento);
            return caso.Falhas;
        };
        // Turns the "falha" marker into the handle's real failure text, and any other marker into
        // an empty string.
        const QString esperada = QString::fromLatin1(caso.Mensagem) == QLatin1String("falha") ? falha : QString();
        EXPECT_EQ(Executa(chave, [](TPedidoSaida& p) { TPedidoSaidaHandle::LiberarPedido(p); }), esperada);
        EXPECT_EQ(chamadas.join(QLatin1Char('|')),
                  caso.Chamado ? QStringLiteral("S PV %1").arg(chave) : QString());
        EXPECT_EQ(StatusGravado(chave), caso.Status);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM LOGTABLE WHERE OPERACAO = 'L' AND PK = '%1'").arg(chave)),
                  caso.Logs);
    }
}

// Releasing a quotation sets status 3 and clears the client's PRECLIENTE to '0' in every case. PV
// reservation rows appear only for type 6 with RESERVAPRODUTO '2'.
TEST_F(VendasTest, QuotationReleaseClearsThePreClientAndReservesOnlyAtTheCounter)
{
    struct Caso {
        const char* Tipo;
        const char* Reserva;  // RESERVAPRODUTO
        int Reservas;
    };
    const Caso casos[] = {
        {"5", "2", 0},
        {"6", "2", 1},
        {"6", "0", 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.Tipo) + " reserva " + caso.Reserva);
        // Resets reservations and the pre-client flag so each case is measured from the same
        // start.
        m_db.Execute({"DELETE FROM PRODUTORESERVAITEM", "UPDATE ALLCLIFOR SET PRECLIENTE = '1' WHERE PK_CLIFOR = 100"});
        Preferencia(QStringLiteral("RESERVAPRODUTO = '%1'").arg(QLatin1String(caso.Reserva)));
        const qint64 chave = PedidoSalvo(2, caso.Tipo);
        EXPECT_EQ(Executa(chave, [](TPedidoSaida& p) { TPedidoSaidaHandle::LiberarOrcamento(p); }), QString());
        EXPECT_EQ(StatusGravado(chave), 3);
        EXPECT_EQ(Texto("SELECT PRECLIENTE FROM ALLCLIFOR WHERE PK_CLIFOR = 100"), QStringLiteral("0"));
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM PRODUTORESERVAITEM WHERE ORIGEM = 'PV'"), caso.Reservas);
    }
}

// An order asked to take a new number goes back to open with the one it has.
TEST_F(VendasTest, ReversalKeepsTheOrderNumber)
{
    const qint64 chave = PedidoSalvo(3);
    const QString numero = QStringLiteral("SELECT NUMERO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = %1").arg(chave);
    const QString antes = Texto(numero);
    // A number must exist before the reversal, or the equality below would prove nothing.
    ASSERT_FALSE(antes.isEmpty());
    EXPECT_EQ(Executa(chave,
                      [](TPedidoSaida& p) {
                          // Set inside the action so the flag is on the very order
                          // EstornarLiberacao receives.
                          p.Renumerar = true;
                          TPedidoSaidaHandle::EstornarLiberacao(p);
                      }),
              QString());
    EXPECT_EQ(StatusGravado(chave), 1);
    EXPECT_EQ(Texto(numero), antes);
}

} // namespace
} // namespace liberacao_passos_test

#include "workflow_fixture.h"

#include "dmtools.h"

#include "kxmessagesink.h"

namespace {

class CheckAlcadaTest : public WorkflowTest {};

TEST_F(CheckAlcadaTest, ValorNaAlcadaByKindAndValue)
{
    const QString naoTem = QStringLiteral("Colaborador não tem Alçada para executar a atividade!");
    const QString abaixo = QStringLiteral("A Alçada do Colaborador está a baixo do valor em questão!");
    const QString acima = QStringLiteral("A Alçada do Colaborador está a cima valor em questão!");
    const QString ok = QStringLiteral("Ok! Valor está dentro da Alçada do Colaborador.");
    const QString antes = QStringLiteral("(anterior)");
    struct Caso {
        int usuario;
        int tipo;
        const char* valor;
        bool passa;
        QString mensagem;
    } casos[] = {
        {Ana, 7, "0", true, ok},
        {Ana, 7, "1000", true, ok},                 // FINAL is inclusive
        {Ana, 7, "1000,0001", false, abaixo},       // one ten-thousandth above
        {Bruno, 7, "50000", true, ok},
        {Carla, 7, "100", true, ok},                // INICIO is inclusive
        {Carla, 7, "99,9999", false, acima},
        {Carla, 7, "500,0001", false, abaixo},
        {Diego, 7, "1", false, naoTem},             // no level of an enforced kind
        {Ana, 1, "999999", true, antes},            // kind not in use: anything passes
        {Diego, 1, "999999", true, antes},
        {Ana, 99, "5", true, antes},
    };
    for (const Caso& c : casos) {
        Entra(c.usuario);
        TCheckAlcada* alcada = CheckAlcada();
        alcada->Mensagem = antes;
        EXPECT_EQ(alcada->ValorNaAlcada(c.tipo, D(c.valor)), c.passa) << c.usuario << " " << c.valor;
        EXPECT_EQ(alcada->Mensagem, c.mensagem) << c.usuario << " " << c.valor;
    }
}

TEST_F(CheckAlcadaTest, LimitesAndKindsInUse)
{
    TCheckAlcada* alcada = CheckAlcada();
    EXPECT_TRUE(alcada->TipoEmUso(7));
    EXPECT_FALSE(alcada->TipoEmUso(1));
    TKxDecimal inicio, final;
    EXPECT_TRUE(alcada->GetLimites(7, inicio, final));
    EXPECT_EQ(final, D("1000"));
    // A level of a kind not in use gives no row.
    Entra(Ana);
    m_db.Execute({"INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (9, 4, 13)"});
    Entra(Diego);
    EXPECT_FALSE(CheckAlcada()->GetLimites(1, inicio, final));
    EXPECT_EQ(final, D("0"));
}

TEST_F(CheckAlcadaTest, ColaboradoresNaAlcadaEncloseTheRange)
{
    TCheckAlcada* alcada = CheckAlcada();
    TListaNomeChave lista;
    EXPECT_TRUE(alcada->ColaboradoresNaAlcada(lista, 7, D("150"), D("400")));
    QList<qint64> chaves;
    for (const TNomeChave& item : lista)
        chaves << item.Key;
    EXPECT_EQ(chaves, (QList<qint64>{Ana, Bruno, Carla}));
    EXPECT_EQ(alcada->Mensagem, QStringLiteral("Existe 3 Colaboradores que estão dentro da Alçada desejada!"));

    EXPECT_TRUE(alcada->ColaboradoresNaAlcada(lista, 7, D("50"), D("2000")));
    ASSERT_EQ(lista.size(), 1);
    EXPECT_EQ(lista[0].Key, Bruno);
    EXPECT_EQ(lista[0].Nome, QStringLiteral("BRUNO"));

    EXPECT_FALSE(alcada->ColaboradoresNaAlcada(lista, 7, D("0"), D("60000")));
    EXPECT_TRUE(lista.isEmpty());

    lista = {{QStringLiteral("X"), 1}};
    EXPECT_TRUE(alcada->ColaboradoresNaAlcada(lista, 1, D("0"), D("1")));
    EXPECT_EQ(lista.size(), 1);
    EXPECT_EQ(alcada->Mensagem, QStringLiteral("Tipo de Alçada (1) não está em uso"));
}

TEST_F(CheckAlcadaTest, VerificaOuSolicitaAsksOnlyWhenAllowed)
{
    TCheckAlcada* alcada = CheckAlcada();
    {
        TKxScriptedMessageSink sink;
        EXPECT_TRUE(alcada->VerificaOuSolicita(7, TipoPedido, 500, D("900"), "500", "actPedidoSaida", "", true));
        EXPECT_FALSE(alcada->VerificaOuSolicita(7, TipoPedido, 500, D("2000"), "500", "actPedidoSaida", "", false));
        EXPECT_EQ(sink.Count(), 0);
    }
    TKxScriptedMessageSink sink({IDNO});
    EXPECT_FALSE(alcada->VerificaOuSolicita(7, TipoPedido, 500, D("2000"), "500", "actPedidoSaida", "", true));
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text,
              QStringLiteral("Você não tem Alçada para realizar está tarefa. Deseja Solicitar Autorização?"));
    EXPECT_EQ(sink.Last().Caption, QStringLiteral("Atenção"));
    EXPECT_EQ(Conta("WFTAREFA"), 0);
}

TEST_F(CheckAlcadaTest, DMToolsGateTellsOfPendingRequests)
{
    TCheckAutorizacao::Telas.Solicitacao = [](TCheckAutorizacao& checker) {
        return checker.EnviaParaDestinatarios({Bruno}, QString()) > 0;
    };
    {
        TKxScriptedMessageSink sink({IDYES});
        EXPECT_FALSE(DMTools()->VerificaAlcada(7, TipoPedido, 500, D("2000"), "500", "actPedidoSaida", ""));
        EXPECT_EQ(Conta("WFSOLICITACAO"), 1);
    }
    TKxScriptedMessageSink sink;
    EXPECT_FALSE(DMTools()->VerificaAlcada(7, TipoPedido, 500, D("2000"), "500", "actPedidoSaida", ""));
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text,
              QStringLiteral("Você não tem Alçada para realizar esta tarefa. Já Existem autorizações pendentes."));
    EXPECT_EQ(Conta("WFSOLICITACAO"), 1);
}

} // namespace

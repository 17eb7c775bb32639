// Cancelling the NF-e of an own-issue incoming note: the authority's yes
// undoes both receipts together with its stored answer, its no changes
// nothing, and a local failure leaves the note as it was for a new attempt.
#include "notaentrada_fixture.h"

#include "nfecancelamento_fixture.h"

#include "notasaidafacade.h"

namespace {

using nfecancelamento::Chave;
using nfecancelamento::Justificativa;
using nfecancelamento::RetConsulta;
using nfecancelamento::RetEvento;

class NotaEntradaNfeTest : public NotaEntradaTest {
protected:
    void SetUp() override
    {
        NotaEntradaTest::SetUp();
        m_hooks = TNotaSaidaFacade::Hooks;
        TNotaSaidaFacade::Hooks.PedeTexto = [this](const QString&, const QString&, QString& resposta) {
            resposta = m_justificativa;
            return true;
        };
        m_db.Execute({"UPDATE ALLEMPRESAS SET CNPJ = '12.345.678/0001-95' WHERE PK_EMPRESAS = 1"});
        Recebida(810);
    }

    // A purchase received whole, its NF-e authorised.
    void Recebida(int pk)
    {
        Compra(pk);
        auto nota = Carrega(pk);
        TNotaEntradaFacade::ProcessaRecebimentoFisico(nota.get());
        TNotaEntradaFacade::ProcessaRecebimentoFiscal(nota.get());
        m_db.Execute({"DELETE FROM NFE"});
        Insere(QStringLiteral("NFE"), {{QStringLiteral("PK_PEDIDONOTA"), pk},
                                        {QStringLiteral("ID_NFE"), Chave},
                                        {QStringLiteral("NUMPROTOCOLOREC"), QStringLiteral("135260000012345")}});
    }

    void TearDown() override
    {
        TNotaSaidaFacade::Hooks = m_hooks;
        NotaEntradaTest::TearDown();
    }

    // Answers Yes to "Deseja Cancelar a nota?" and collects every box.
    QString Cancela(int pk = 810)
    {
        m_sink->Clear();
        m_sink->Answer(IDYES);
        auto nota = Carrega(pk);
        return MensagemDe([&] {
            TNotaEntradaHandle::TransmiteCancelamentoNFe(nfeteste::A1(), m_autoridade.Configuracao, nota.get());
        });
    }

    QString Texto(const char* sql) { return fintestes::Coluna(m_db.Connection(), QString::fromLatin1(sql)); }

    nfecancelamento::TAutoridade m_autoridade;
    QString m_justificativa = Justificativa;
    TNotaSaidaFacade::THooks m_hooks;
};

TEST_F(NotaEntradaNfeTest, AcceptedCancelUndoesBothReceiptsWithTheAnswer)
{
    const struct {
        const char* nome;
        QByteArray evento, consulta;
        const char* protocolo;
    } casos[] = {
        {"registered", RetEvento("135", "Evento registrado e vinculado a NF-e"), {}, "135260000099999"},
        {"out of term, accepted", RetEvento("155", "Cancelamento homologado fora de prazo"), {}, "135260000099999"},
        {"already cancelled by an earlier sending", RetEvento("573", "Rejeicao: Duplicidade de evento"),
         RetConsulta("101", "Cancelamento de NF-e homologado"), "135260000077777"},
    };
    const TKxDecimal saldo = Saldo("P1");
    int pk = 820;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Recebida(++pk);
        EXPECT_EQ(Saldo("P1"), saldo + Dec("2"));
        m_autoridade.Servidor.Responde("nfeRecepcaoEvento", caso.evento);
        if (!caso.consulta.isEmpty())
            m_autoridade.Servidor.Responde("nfeConsultaNF", caso.consulta);
        EXPECT_EQ(Cancela(pk), "<no exception>");
        EXPECT_EQ(m_sink->Last().Text, QStringLiteral("NF-e Cancelada com sucesso."));
        EXPECT_EQ(Status(pk), 5);
        EXPECT_EQ(Saldo("P1"), saldo);
        EXPECT_EQ(fintestes::Coluna(m_db.Connection(),
                                    QStringLiteral("SELECT LIST(FK_SITUACAO, '|') FROM FINCPAG WHERE FK_ORIGEMDOCID = %1")
                                        .arg(pk)),
                  QStringLiteral("3|3"));
        EXPECT_EQ(fintestes::Coluna(m_db.Connection(),
                                    QStringLiteral("SELECT MOTIVOCANCELAMENTO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = %1")
                                        .arg(pk)),
                  Justificativa);
        EXPECT_EQ(Texto("SELECT PROTOCOLOCANCELAMENTO FROM NFE"), QString::fromLatin1(caso.protocolo));
        EXPECT_FALSE(Texto("SELECT XML_CANCELAMENTO FROM NFE").isEmpty());
        EXPECT_FALSE(Texto("SELECT DATAHRCANCEL FROM NFE").isEmpty());
    }
}

// A refusal, a short justification and a "No" leave everything as it was;
// only the refusal reached the authority.
TEST_F(NotaEntradaNfeTest, NothingChangesWithoutTheAuthoritysYes)
{
    const QStringList antes = Retrato();
    m_autoridade.Servidor.Responde("nfeRecepcaoEvento",
                                   RetEvento("501", "Rejeicao: Prazo de cancelamento superior ao previsto"));
    m_autoridade.Servidor.Responde("nfeConsultaNF", RetConsulta("100", "Autorizado o uso da NF-e"));
    EXPECT_EQ(Cancela(), "<no exception>");
    EXPECT_TRUE(m_sink->Last().Text.startsWith(QStringLiteral("NF-e não cancelada.\r\n")));
    EXPECT_TRUE(m_sink->Last().Text.contains(QStringLiteral("Prazo de cancelamento")));
    EXPECT_EQ(Retrato(), antes);
    const int pedidos = m_autoridade.Servidor.TotalPedidos();

    m_justificativa = QStringLiteral("Erro de digita");  // 14 characters
    EXPECT_EQ(Cancela(), "<no exception>");
    EXPECT_EQ(m_sink->Last().Text, QString::fromUtf8("Justificativa não pode ser menor que 15 caracteres."));

    m_sink->Clear();
    m_sink->Answer(IDNO);
    auto nota = Carrega(810);
    TNotaEntradaHandle::TransmiteCancelamentoNFe(nfeteste::A1(), m_autoridade.Configuracao, nota.get());
    EXPECT_EQ(m_sink->Count(), 1);

    EXPECT_EQ(m_autoridade.Servidor.TotalPedidos(), pedidos);
    EXPECT_EQ(Retrato(), antes);
    EXPECT_TRUE(Texto("SELECT COALESCE(PROTOCOLOCANCELAMENTO, '') FROM NFE WHERE PK_PEDIDONOTA = 810").isEmpty());
}

// The authority said yes but the local save failed: nothing of it stays, and
// the next attempt, told the NF-e is already cancelled, finishes the job.
TEST_F(NotaEntradaNfeTest, LocalFailureAfterTheAuthoritysYesKeepsNothing)
{
    const struct {
        const char* tabela;
        const char* evento;
    } falhas[] = {{"FINCPAG", "UPDATE"}, {"NFE", "UPDATE"}, {"FATMOVESTOQUE", "DELETE"}, {"NOTAENTRADA", "UPDATE"}};
    for (const auto& falha : falhas) {
        SCOPED_TRACE(falha.tabela);
        const QStringList antes = Retrato();
        m_db.Execute({QStringLiteral("CREATE TRIGGER T_FALHA FOR %1 BEFORE %2 AS BEGIN "
                                     "EXCEPTION KX_ERRO 'falha injetada'; END")
                          .arg(QLatin1String(falha.tabela), QLatin1String(falha.evento))});
        m_autoridade.Servidor.Responde("nfeRecepcaoEvento", RetEvento("135", "Evento registrado e vinculado a NF-e"));
        EXPECT_TRUE(Cancela().contains(QStringLiteral("falha injetada")));
        m_db.Execute({"DROP TRIGGER T_FALHA"});
        EXPECT_EQ(Retrato(), antes);
        EXPECT_TRUE(Texto("SELECT COALESCE(PROTOCOLOCANCELAMENTO, '') FROM NFE WHERE PK_PEDIDONOTA = 810").isEmpty());
    }
    m_autoridade.Servidor.Responde("nfeRecepcaoEvento", RetEvento("573", "Rejeicao: Duplicidade de evento"));
    m_autoridade.Servidor.Responde("nfeConsultaNF", RetConsulta("101", "Cancelamento de NF-e homologado"));
    EXPECT_EQ(Cancela(), "<no exception>");
    EXPECT_EQ(Status(810), 5);
    EXPECT_EQ(Texto("SELECT PROTOCOLOCANCELAMENTO FROM NFE WHERE PK_PEDIDONOTA = 810"),
              QStringLiteral("135260000077777"));
}

} // namespace

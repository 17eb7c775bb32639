// The NF-e cancelling event: stamped in the issuer state's zone, valid against
// the official schema, signed so that xmlsec1 accepts it with the test CA, and
// the authority's answers (135, 155, the note found cancelled with 101, a
// refusal) read without touching the database.
#include "lancamentos_fixture.h"

#include "nfecancelamento_fixture.h"

#include "notasaidahandle.h"

#include "nfeassinatura.h"
#include "nfeesquema.h"
#include "notasaida.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

using nfeteste::A1;
using nfeteste::Ret;
using nfeteste::TCertificadoTeste;

using nfecancelamento::Chave;
using nfecancelamento::Justificativa;
using nfecancelamento::RetConsulta;
using nfecancelamento::RetEvento;

// What the authority's side does: the signature and the certificate checked
// against the test CA, with infEvento's Id as the reference target.
int VerificaComXmlsec(const QByteArray& xml, QString* saida)
{
    // The file name carries the current milliseconds, so the two checks in one test write separate
    // files. The return value is xmlsec1's exit code, and the tests treat 0 as a passed
    // verification. The --id-attr option declares infEvento's Id attribute as an ID, so the
    // signature's reference can resolve to it.
    const QString arquivo = TCertificadoTeste::Instancia().Pasta() + "/cancelamento-"
                            + QString::number(QDateTime::currentMSecsSinceEpoch()) + ".xml";
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(xml);
    f.close();
    return TCertificadoTeste::Executa(
        "xmlsec1", {"--verify", "--trusted-pem", TCertificadoTeste::Instancia().CaPem(), QStringLiteral("--id-attr:Id"),
                    QStringLiteral("http://www.portalfiscal.inf.br/nfe:infEvento"), arquivo},
        saida);
}

// Cuts the envEvento element out of the SOAP request, from the first "<envEvento" to the end of
// the first closing tag. For example, "<a><envEvento x>..</envEvento></a>" gives "<envEvento
// x>..</envEvento>". Returns empty when either tag is missing.
QByteArray EnvEventoDe(const QByteArray& pedido)
{
    const qsizetype inicio = pedido.indexOf("<envEvento");
    const qsizetype fim = pedido.indexOf("</envEvento>");
    if (inicio < 0 || fim < 0)
        return {};
    return pedido.mid(inicio, fim + qsizetype(strlen("</envEvento>")) - inicio);
}

TEST(EventoCancelamento, HorarioDoEstadoDoEmitente)
{
    // 15:00 UTC, whatever zone the machine runs in.
    const QDateTime momento(QDate(2026, 12, 15), QTime(15, 0), Qt::UTC);
    // Each state is paired with the local time it must print for the same instant. For SP, 15:00
    // UTC with offset -03:00 gives 12:00, and for AC, with -05:00, it gives 10:00.
    const struct {
        const char* uf;
        const char* dhEvento;
    } casos[] = {{"AC", "2026-12-15T10:00:00-05:00"}, {"AM", "2026-12-15T11:00:00-04:00"},
                 {"MT", "2026-12-15T11:00:00-04:00"}, {"SP", "2026-12-15T12:00:00-03:00"},
                 {"RS", "2026-12-15T12:00:00-03:00"}};
    TNfeAssinatura assinatura(A1());
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.uf);
        const QByteArray evento = TNotaSaidaHandle::MontaEventoCancelamento(
            Chave, QStringLiteral("135260000012345"), Justificativa, momento, QString::fromLatin1(caso.uf),
            QStringLiteral("12.345.678/0001-95"), true);
        // Assinar is given the batch schema's name, so the call throwing nothing also means the
        // signed event passed that schema.
        EXPECT_TRUE(evento.contains(QByteArray("<dhEvento>") + caso.dhEvento + "</dhEvento>")) << evento.data();
        // Signed, it is what the official batch schema accepts.
        EXPECT_EQ(MensagemDe([&] { assinatura.Assinar(evento, "infEvento", "envEventoCancNFe_v1.00.xsd"); }),
                  "<no exception>");
    }
}

TEST(EventoCancelamento, RecusasAntesDeMontar)
{
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    const struct {
        QString chave, protocolo, justificativa;
        const char* mensagem;
    } casos[] = {
        {Chave, "135260000012345", "Erro de digitac", nullptr},  // 15 characters pass
        {Chave, "135260000012345", "Erro de digita", "-Justificativa não pode ser menor que 15 caracteres."},
        {Chave, "135260000012345", "   Erro  de\r\n  digita   ", "-Justificativa não pode ser menor que 15"},
        {Chave, "135260000012345", QString(256, u'x'), "-Justificativa não pode passar de 255 caracteres."},
        {Chave.left(43), "135260000012345", Justificativa, "-A chave de acesso da NF-e não é válida"},
        {Chave, "", Justificativa, "-A NF-e não tem protocolo de autorização"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.justificativa.toStdString());
        const QString mensagem = MensagemDe([&] {
            TNotaSaidaHandle::MontaEventoCancelamento(caso.chave, caso.protocolo, caso.justificativa, agora,
                                                      QStringLiteral("SP"), QStringLiteral("12345678000195"), true);
        });
        if (caso.mensagem)
            EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8(caso.mensagem))) << mensagem.toStdString();
        else
            EXPECT_EQ(mensagem, "<no exception>");
    }
}

// The justification is text, never markup.
TEST(EventoCancelamento, JustificativaEscapada)
{
    const QByteArray evento = TNotaSaidaHandle::MontaEventoCancelamento(
        Chave, QStringLiteral("135260000012345"), QStringLiteral("Cliente <desistiu> & pediu outra"),
        QDateTime::currentDateTimeUtc(), QStringLiteral("SP"), QStringLiteral("12345678000195"), true);
    // Angle brackets and the ampersand must come out as entities inside xJust.
    EXPECT_TRUE(evento.contains("<xJust>Cliente &lt;desistiu&gt; &amp; pediu outra</xJust>")) << evento.data();
}

// The company's CNPJ is stored with punctuation, and the test that inspects the sent event expects
// digits only. Note 1 is outgoing with status 2, and its NFE row holds Chave and the authorization
// protocol.
class NfeCancelamentoTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        m_db.Execute({"UPDATE ALLEMPRESAS SET CNPJ = '12.345.678/0001-95' WHERE PK_EMPRESAS = 1"});
        InsereNota(1, true, {}, 2);
        Insere(QStringLiteral("NFE"), {{QStringLiteral("PK_PEDIDONOTA"), 1},
                                        {QStringLiteral("ID_NFE"), Chave},
                                        {QStringLiteral("NUMPROTOCOLOREC"), QStringLiteral("135260000012345")}});
    }

    // Each call reloads note 1 from the database, so changes a test makes to the NFE row are seen
    // by the next send.
    TNotaSaidaHandle::TRetornoCancelamentoNFe Transmite()
    {
        TNotaSaida nota;
        nota.LoadByPk(1);
        return TNotaSaidaHandle::TransmiteCancelamentoNFe(A1(), m_configuracao, &nota, Justificativa);
    }

    // Declared before the two references, so they bind to members of an already constructed
    // authority.
    nfecancelamento::TAutoridade m_autoridade;
    kovateste::TSoapServidorTeste& m_servidor = m_autoridade.Servidor;
    TNfeConfiguracaoWs& m_configuracao = m_autoridade.Configuracao;
};

TEST_F(NfeCancelamentoTest, RespostasDaSefaz)
{
    struct TCaso {
        const char* nome;
        QByteArray evento;
        QByteArray consulta;    // empty: the authority is not asked
        bool cancelada;
        const char* cStat;
        const char* protocolo;
        const char* motivo;     // part of the reason shown to the user
    };
    const TCaso casos[] = {
        {"registrado", RetEvento("135", "Evento registrado e vinculado a NF-e"), {}, true, "135", "135260000099999",
         "Evento registrado"},
        {"fora de prazo", RetEvento("155", "Cancelamento homologado fora de prazo"), {}, true, "155",
         "135260000099999", "fora de prazo"},
        {"já cancelada por um envio anterior", RetEvento("573", "Rejeicao: Duplicidade de evento"),
         RetConsulta("101", "Cancelamento de NF-e homologado"), true, "101", "135260000077777", "homologado"},
        {"recusado", RetEvento("501", "Rejeicao: Prazo de cancelamento superior ao previsto"),
         RetConsulta("100", "Autorizado o uso da NF-e"), false, "501", "", "Prazo de cancelamento"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The server keeps its state across loop iterations, so each case registers its own
        // answers. The status service is answered only in cases where the event was neither 135
        // nor 155: 573 with a status of 101 counts as cancelled and takes the query's cStat and
        // protocol, while 501 with a status of 100 stays uncancelled with cStat 501 and an empty
        // protocol.
        m_servidor.Responde("nfeRecepcaoEvento", caso.evento);
        if (!caso.consulta.isEmpty())
            m_servidor.Responde("nfeConsultaNF", caso.consulta);
        // Counting status requests before the send isolates this case's requests from those of
        // earlier iterations.
        const int consultasAntes = m_servidor.Pedidos("nfeConsultaNF");
        const TNotaSaidaHandle::TRetornoCancelamentoNFe retorno = Transmite();
        EXPECT_EQ(retorno.Cancelada, caso.cancelada);
        // JaCancelada stays false even when the status query finds the note cancelled; it is set
        // only when a protocol was already stored, as a later test shows.
        EXPECT_FALSE(retorno.JaCancelada);
        EXPECT_EQ(retorno.cStat, caso.cStat);
        EXPECT_EQ(retorno.Protocolo, caso.protocolo);
        EXPECT_TRUE(retorno.Motivo.contains(QString::fromUtf8(caso.motivo))) << retorno.Motivo.toStdString();
        EXPECT_FALSE(retorno.Resposta.isEmpty());
        EXPECT_TRUE(retorno.DataHrCancel.isValid());
        EXPECT_EQ(m_servidor.Pedidos("nfeConsultaNF") - consultasAntes, caso.consulta.isEmpty() ? 0 : 1);
        // Storing the answer is the caller's, in one transaction with the note's cancel.
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM NFE WHERE PROTOCOLOCANCELAMENTO IS NOT NULL")), 0);
    }
}

TEST_F(NfeCancelamentoTest, EventoEnviadoValidoEAssinado)
{
    m_servidor.Responde("nfeRecepcaoEvento", RetEvento("135", "Evento registrado e vinculado a NF-e"));
    const TNotaSaidaHandle::TRetornoCancelamentoNFe retorno = Transmite();
    ASSERT_TRUE(retorno.Cancelada);

    // UltimoPedido returns the whole SOAP request; only the envEvento inside it is schema-checked
    // and verified.
    const QByteArray enviado = EnvEventoDe(m_servidor.UltimoPedido("nfeRecepcaoEvento"));
    ASSERT_FALSE(enviado.isEmpty());
    EXPECT_EQ(MensagemDe([&] { TNfeEsquema::Valida(enviado, "envEventoCancNFe_v1.00.xsd"); }), "<no exception>");
    EXPECT_TRUE(enviado.contains("<chNFe>" + Chave.toLatin1() + "</chNFe>"));
    EXPECT_TRUE(enviado.contains("<nProt>135260000012345</nProt>"));
    // The CNPJ is sent as digits only, though the company row stores it with punctuation.
    EXPECT_TRUE(enviado.contains("<CNPJ>12345678000195</CNPJ>"));
    EXPECT_TRUE(enviado.contains("-03:00</dhEvento>"));
    QString saida;
    EXPECT_EQ(VerificaComXmlsec(enviado, &saida), 0) << saida.toStdString();

    // A tampered justification no longer passes.
    QByteArray alterado = enviado;
    // "duplicidade" occurs only in the justification, which is inside the signed infEvento, so
    // changing its case must break verification.
    alterado.replace("duplicidade", "DUPLICIDADE");
    EXPECT_NE(VerificaComXmlsec(alterado, &saida), 0);

    // The registered event is filed as the authority's procEventoNFe.
    QFile arquivo(QDir(m_configuracao.PastaXml).filePath(Chave + "-caneve.xml"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), retorno.Resposta);
}

// A cancelling whose protocol is stored is never sent again: a retry only
// finishes the local part.
TEST_F(NfeCancelamentoTest, ProtocoloGravadoNaoReenvia)
{
    // With a cancelling protocol already in the NFE row, Transmite returns that protocol and marks
    // the result as already cancelled without sending any request.
    m_db.Execute({"UPDATE NFE SET PROTOCOLOCANCELAMENTO = '135260000055555', TEXTORETORNO = 'registrado' "
                  "WHERE PK_PEDIDONOTA = 1"});
    const TNotaSaidaHandle::TRetornoCancelamentoNFe retorno = Transmite();
    EXPECT_TRUE(retorno.Cancelada);
    EXPECT_TRUE(retorno.JaCancelada);
    EXPECT_EQ(retorno.Protocolo, "135260000055555");
    EXPECT_EQ(m_servidor.TotalPedidos(), 0);
}

TEST_F(NfeCancelamentoTest, NotaSemNFeNaoEnvia)
{
    // Without an NFE row, the send stops with this message before any request reaches the server.
    m_db.Execute({"DELETE FROM NFE"});
    EXPECT_EQ(MensagemDe([&] { Transmite(); }), "-A nota não tem NF-e registrada para cancelar.");
    EXPECT_EQ(m_servidor.TotalPedidos(), 0);
}

} // namespace

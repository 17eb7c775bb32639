// Correction letters against the loopback authority: the event as the schema
// takes it, the sequence taken in the save, what a registered and a refused
// answer leave with the letter.
#include "nfeservidor_fixture.h"

#include "cce.h"
#include "ccehandle.h"

#include "empresa.h"
#include "erpinfo.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using nfeteste::MensagemDe;
using nfeteste::NotaAssinada;
using nfeteste::Ret;

// Builds the authority's answer to an event batch: a processed batch that wraps one event result,
// whose status, reason and protocol come from the caller. A null nProt leaves the protocol element
// out, which is how the refused answer is built.
QByteArray RetEvento(const QString& chave, const char* cStat, const char* xMotivo, const char* nProt)
{
    return Ret("retEnvEvento",
               "<idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao>"
               "<cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>"
               "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
               "<cOrgao>35</cOrgao><cStat>" + QByteArray(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo>"
               "<chNFe>" + chave.toLatin1() + "</chNFe><tpEvento>110110</tpEvento>"
               "<xEvento>Carta de Correcao registrada</xEvento><nSeqEvento>1</nSeqEvento>"
               "<dhRegEvento>2026-12-15T10:00:06-03:00</dhRegEvento>"
               + (nProt ? QByteArray("<nProt>") + nProt + "</nProt>" : QByteArray()) + "</infEvento></retEvento>",
               "1.00");
}

// Builds a valid event with the CNPJ in punctuated form, sequence 2 and a fixed UTC moment, so
// each test changes only the field it checks. The default message is long enough to pass the
// length check that the short-text refusal case triggers.
TCCeHandle::TEvento Evento(const QString& mensagem = QStringLiteral("NF-e número: 4321 corrigir o endereço"))
{
    TCCeHandle::TEvento e;
    e.Chave = NotaAssinada().Chave;
    e.Seq = 2;
    e.Mensagem = mensagem;
    // Every expected dhEvento in HorarioDoEstadoDoEmitente derives from 13:30 UTC; for SP, minus
    // three hours gives 10:30-03:00.
    e.Momento = QDateTime(QDate(2026, 12, 15), QTime(13, 30, 0), Qt::UTC);
    e.Uf = QStringLiteral("SP");
    // The punctuation stays, so the built XML shows it reduced to the 14 digits 12345678000195.
    e.Cnpj = QStringLiteral("12.345.678/0001-95");
    e.IdLote = 77;
    return e;
}

// Returns the text between the first opening tag and the first closing tag of that name, or
// "<ausente>" when either is missing. An opening tag with attributes is not matched, so it reads
// as absent. For example, with "<a>xy</a>" and nome "a": inicio is 0, fim is 5, and mid(3, 2)
// gives "xy".
QString Elemento(const QByteArray& xml, const QString& nome)
{
    const QString texto = QString::fromUtf8(xml);
    const qsizetype inicio = texto.indexOf("<" + nome + ">");
    const qsizetype fim = texto.indexOf("</" + nome + ">");
    return inicio < 0 || fim < 0 ? QStringLiteral("<ausente>") : texto.mid(inicio + nome.size() + 2, fim - inicio - nome.size() - 2);
}

// The schema check of the signed event is the sender's: the loopback tests below pass through it.
TEST(CCeEvento, TextoEmUmaLinhaSemAcentosEACondicaoDeUsoFixa)
{
    // The message mixes CR, LF, an accent and trailing blanks. Each line break must become one
    // space, the trailing blanks must go, and "ç" must become "c".
    const QByteArray xml = TCCeHandle::MontaEvento(Evento(QStringLiteral("Endereço de entrega:\r\nRua Nova, 10\nBloco B  ")));
    EXPECT_EQ(Elemento(xml, "xCorrecao").toStdString(), "Endereco de entrega: Rua Nova, 10 Bloco B");
    EXPECT_EQ(Elemento(xml, "xCondUso"), TCCeHandle::CondicaoUso());
    // The fixed conditions-of-use text must never contain a double space.
    EXPECT_FALSE(TCCeHandle::CondicaoUso().contains("  "));
    EXPECT_EQ(Elemento(xml, "tpEvento"), "110110");
    EXPECT_EQ(Elemento(xml, "nSeqEvento"), "2");
    EXPECT_EQ(Elemento(xml, "CNPJ"), "12345678000195");
    EXPECT_EQ(Elemento(xml, "idLote"), "77");
    // The Id joins the prefix "ID110110", the key and the sequence in two digits, so Seq 2 gives
    // "02".
    EXPECT_TRUE(xml.contains("Id=\"ID110110" + NotaAssinada().Chave.toLatin1() + "02\""));
}

TEST(CCeEvento, HorarioDoEstadoDoEmitente)
{
    // Each case gives the state, the summer-time flag and the local time expected for 13:30 UTC:
    // SP at -03:00, or -02:00 in summer time, AM at -04:00 and AC at -05:00.
    struct TCaso {
        const char* uf;
        bool verao;
        const char* dhEvento;
    } casos[] = {
        {"SP", false, "2026-12-15T10:30:00-03:00"},
        {"SP", true, "2026-12-15T11:30:00-02:00"},
        {"AM", false, "2026-12-15T09:30:00-04:00"},
        {"AC", false, "2026-12-15T08:30:00-05:00"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.uf);
        TCCeHandle::TEvento e = Evento();
        e.Uf = QString::fromLatin1(caso.uf);
        e.HorarioVerao = caso.verao;
        EXPECT_EQ(Elemento(TCCeHandle::MontaEvento(e), "dhEvento"), caso.dhEvento);
    }
}

TEST(CCeEvento, Recusas)
{
    // Each case spoils one field of a valid event and names a fragment of the message that
    // MontaEvento must throw. The sequence is probed just outside 1..20, at 0 and 21, and the
    // short text is mostly blanks and line breaks around "curto".
    struct TCaso {
        const char* nome;
        std::function<void(TCCeHandle::TEvento&)> altera;
        const char* mensagem;
    } casos[] = {
        {"chave", [](TCCeHandle::TEvento& e) { e.Chave = QStringLiteral("123"); }, "chave de acesso"},
        {"sequência 0", [](TCCeHandle::TEvento& e) { e.Seq = 0; }, "entre 1 e 20"},
        {"sequência 21", [](TCCeHandle::TEvento& e) { e.Seq = 21; }, "entre 1 e 20"},
        {"texto curto", [](TCCeHandle::TEvento& e) { e.Mensagem = QStringLiteral(" \r\n curto \r\n"); }, "15 caracteres"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TCCeHandle::TEvento e = Evento();
        caso.altera(e);
        // The check passes only when MensagemDe's result, the text of the thrown message, contains
        // the case's fragment.
        EXPECT_TRUE(MensagemDe([&] { TCCeHandle::MontaEvento(e); }).contains(caso.mensagem));
    }
}

// A note with its NF-e record, the session on company 1 (SP).
class CCeTest : public nfeteste::NfeServidorTest {
protected:
    // The session's company id is saved before it is switched to 1, so the destructor can put it
    // back for later tests.
    CCeTest() : m_empresaAntiga(RunTimeSession()->GetERPInfo()->IdEmpresa)
    {
        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        // Gives company 1 the CNPJ that the events carry, and inserts the NF-e row for order 50
        // with the note's key and an authorisation protocol; every letter NovaCarta saves points
        // to that row.
        m_banco.Execute({"Update AllEmpresas Set CNPJ = '12345678000195' Where Pk_Empresas = 1",
                         QStringLiteral("Insert Into Nfe (Pk_PedidoNota, Id_Nfe, NumProtocoloRec) Values (50, '%1', "
                                        "'135260000012345')")
                             .arg(NotaAssinada().Chave)});
        // The second load picks up the CNPJ that the update just wrote.
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    }
    ~CCeTest() override { RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga; }

    // A letter saved as the screen saves it.
    qint64 NovaCarta(const QString& mensagem)
    {
        // Fills a new letter for order 50 with the current time and the message, then posts it,
        // applies it and commits. The sequence is left for the save to assign, as DuasCartas
        // checks, and the key the save assigned is returned.
        TCCe carta;
        carta.LoadNew();
        carta.Append();
        carta.SetFieldAsInteger(TCCe::Fk_PedidoNota, 50);
        carta.SetFieldAsDateTime(TCCe::DataHora, QDateTime::currentDateTime());
        carta.SetFieldAsString(TCCe::Mensagem, mensagem);
        carta.Post();
        // ApplyUpdates runs inside this transaction, and Commit closes it before the key is read.
        TKxTransacao transacao(GetDefaultConnection());
        carta.ApplyUpdates(0);
        transacao.Commit();
        return carta.GetFieldAsLargeInt(TCCe::Pk_CCe);
    }

    TKxTestDatabase m_banco;
    int m_empresaAntiga;
};

// Two letters for the same order take sequences 1 and 2, and ProximaSequencia then reports 3;
// order 51 has no letters, so it starts at 1.
TEST_F(CCeTest, DuasCartasNaMesmaAberturaTemSequencias1E2)
{
    const qint64 primeira = NovaCarta(QStringLiteral("NF-e número: 4321 primeira correção"));
    const qint64 segunda = NovaCarta(QStringLiteral("NF-e número: 4321 segunda correção"));
    TCCe a, b;
    a.LoadByPk(primeira);
    b.LoadByPk(segunda);
    EXPECT_EQ(a.GetFieldAsInteger(TCCe::Seq), 1);
    EXPECT_EQ(b.GetFieldAsInteger(TCCe::Seq), 2);
    EXPECT_EQ(TCCe::ProximaSequencia(50), 3);
    EXPECT_EQ(TCCe::ProximaSequencia(51), 1);
}

TEST_F(CCeTest, Status135GuardaProtocoloEXmlRegistrado)
{
    const qint64 pk = NovaCarta(QStringLiteral("NF-e número: 4321 corrigir a transportadora"));
    // The loopback authority is primed to answer the event service with status 135 and protocol
    // 135260000077777.
    m_servidor.Responde("nfeRecepcaoEvento",
                        RetEvento(NotaAssinada().Chave, "135", "Evento registrado e vinculado a NF-e", "135260000077777"));

    // The request that Envia sends must carry the message with its accent removed and a signature
    // made with the A1 certificate.
    const TCCeHandle::TResultado resultado = TCCeHandle::Envia(pk, nfeteste::A1(), m_configuracao);

    EXPECT_TRUE(resultado.Registrada);
    const QByteArray pedido = m_servidor.UltimoPedido("nfeRecepcaoEvento");
    EXPECT_TRUE(pedido.contains("<xCorrecao>NF-e numero: 4321 corrigir a transportadora</xCorrecao>"));
    EXPECT_TRUE(pedido.contains("<SignatureValue>"));
    TCCe carta;
    carta.LoadByPk(pk);
    // After a 135 answer, the protocol goes into IdEvento, the reason into Situacao, and Xml holds
    // a procEventoNFe that carries the protocol.
    EXPECT_EQ(carta.GetFieldAsString(TCCe::IdEvento), "135260000077777");
    EXPECT_EQ(carta.GetFieldAsString(TCCe::Situacao), "Evento registrado e vinculado a NF-e");
    const QByteArray xml = carta.GetFieldAsString(TCCe::Xml).toUtf8();
    // The stored XML may start with or without a declaration; on failure, only its first 80
    // characters are printed.
    EXPECT_TRUE(xml.startsWith("<?xml") || xml.startsWith("<procEventoNFe")) << xml.left(80).toStdString();
    EXPECT_TRUE(xml.contains("<procEventoNFe"));
    EXPECT_TRUE(xml.contains("<nProt>135260000077777</nProt>"));
    EXPECT_TRUE(carta.Registrada());
    // Registered: never sent again.
    EXPECT_TRUE(MensagemDe([&] { TCCeHandle::Envia(pk, nfeteste::A1(), m_configuracao); }).contains("já foi registrada"));
    // The second Envia throws before sending anything, so the service still counts only one
    // request.
    EXPECT_EQ(m_servidor.Pedidos("nfeRecepcaoEvento"), 1);
}

TEST_F(CCeTest, CartaRecusadaContinuaEnviavel)
{
    // A refused answer without a protocol stores only the reason. IdEvento and Xml stay empty, the
    // letter is not registered and keeps sequence 1, so the same letter can be sent again and a
    // later 135 registers it.
    const qint64 pk = NovaCarta(QStringLiteral("NF-e número: 4321 corrigir a transportadora"));
    m_servidor.Responde("nfeRecepcaoEvento",
                        RetEvento(NotaAssinada().Chave, "573", "Rejeicao: Duplicidade de Evento", nullptr));
    TCCeHandle::TResultado resultado = TCCeHandle::Envia(pk, nfeteste::A1(), m_configuracao);
    EXPECT_FALSE(resultado.Registrada);
    {
        TCCe carta;
        carta.LoadByPk(pk);
        EXPECT_EQ(carta.GetFieldAsString(TCCe::Situacao), "Rejeicao: Duplicidade de Evento");
        EXPECT_EQ(carta.GetFieldAsString(TCCe::IdEvento), "");
        EXPECT_EQ(carta.GetFieldAsString(TCCe::Xml), "");
        EXPECT_FALSE(carta.Registrada());
        EXPECT_EQ(carta.GetFieldAsInteger(TCCe::Seq), 1);
    }
    m_servidor.Responde("nfeRecepcaoEvento",
                        RetEvento(NotaAssinada().Chave, "135", "EVENTO REGISTRADO E VINCULADO A NF-E", "135260000077778"));
    resultado = TCCeHandle::Envia(pk, nfeteste::A1(), m_configuracao);
    EXPECT_TRUE(resultado.Registrada);
    TCCe carta;
    carta.LoadByPk(pk);
    // The second answer gives the reason in capitals, and Registrada still comes out true.
    EXPECT_TRUE(carta.Registrada()) << "the reason in capitals still counts";
}

TEST_F(CCeTest, FalhaDeTransporteNaoMudaACarta)
{
    const qint64 pk = NovaCarta(QStringLiteral("NF-e número: 4321 corrigir a transportadora"));
    // The server drops the connection on the event service, so Envia must throw (MensagemDe yields
    // something other than "<sem exceção>") and leave Situacao empty.
    m_servidor.DerrubaConexao("nfeRecepcaoEvento");
    EXPECT_NE(MensagemDe([&] { TCCeHandle::Envia(pk, nfeteste::A1(), m_configuracao); }), "<sem exceção>");
    TCCe carta;
    carta.LoadByPk(pk);
    EXPECT_EQ(carta.GetFieldAsString(TCCe::Situacao), "");
}

}  // namespace

// Voiding of number ranges: checks before sending, only status 102 records the
// range, and a range overlapping a recorded one never leaves the program.
#include "nfeservidor_fixture.h"

#include "inutilizacaonfehandle.h"

#include "fbstatement.h"
#include "kxconnection.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

using nfeteste::MensagemDe;
using nfeteste::Ret;

// Builds a canned retInutNFe answer in which only cStat and xMotivo vary. The echoed range is
// series 1, numbers 10 to 12, the same range the tests request through Campos("10", "12").
QByteArray RetInut(const char* cStat, const char* xMotivo)
{
    return Ret("retInutNFe", QByteArray("<infInut><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>") + cStat
                                 + "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF><ano>26</ano>"
                                 "<CNPJ>12345678000195</CNPJ><mod>55</mod><serie>1</serie><nNFIni>10</nNFIni>"
                                 "<nNFFin>12</nNFFin><dhRecbto>2026-12-15T10:00:00-03:00</dhRecbto>"
                                 "<nProt>135260000055555</nProt></infInut>");
}

// Fields go in aggregate order: 26 and 55 (the ano and mod the canned answer echoes), then series,
// first number, last number and justification. The justification is well over the 15-character
// minimum that ValidaCampos enforces.
TInutilizacaoCampos Campos(const QString& ini, const QString& fim, const QString& serie = QStringLiteral("1"))
{
    return {QStringLiteral("26"), QStringLiteral("55"), serie, ini, fim,
            QStringLiteral("Numeracao pulada por erro do sistema")};
}

class InutilizacaoNFeTest : public nfeteste::NfeServidorTest {
protected:
    // Takes a fresh service from the fixture on each call. It passes the CNPJ with its dots, slash
    // and dash, and the request test expects only its digits in the Id.
    TNfeResposta Inutiliza(const TInutilizacaoCampos& campos)
    {
        TNfeWebService servico = Servico();
        return TInutilizacaoNFeHandle::Inutiliza(servico, campos, QStringLiteral("12.345.678/0001-95"),
                                                 QStringLiteral("MARIA"));
    }

    // Recorded ranges as "serie:ini-fim usuario".
    QStringList Gravadas()
    {
        // Rows are ordered by primary key, so earlier recordings come first. Each row also asserts
        // a valid date and a non-empty justification, so a recorded row missing either fails the
        // calling test.
        QStringList linhas;
        GetDefaultConnection()->RunInTransaction(
            [&](TFbTransaction& t) {
                TFbStatement consulta(GetDefaultConnection()->Database(), t);
                consulta.Prepare(QStringLiteral("Select serie, NumeroIni, NumeroFin, usuario, data, Justificativa "
                                                "From InutilizacaoNFe Order By pk_inutilizacao"));
                consulta.Execute();
                while (consulta.Fetch()) {
                    EXPECT_TRUE(consulta.Value(4).toDateTime().isValid());
                    EXPECT_FALSE(consulta.Value(5).toString().isEmpty());
                    linhas << QStringLiteral("%1:%2-%3 %4")
                                  .arg(consulta.Value(0).toString(), consulta.Value(1).toString(),
                                       consulta.Value(2).toString(), consulta.Value(3).toString());
                }
            },
            true);
        return linhas;
    }

    // The fixture's own database, held for the fixture's lifetime.
    TKxTestDatabase m_banco;
};

// A table of field sets with a fragment of the expected error. "1O" (a letter O), "12,5" and "0"
// all fail as non-integers, so zero is refused like other bad input. A range of 10 to 10 and the
// spaced " 9" and "10 " are accepted. Fourteen characters of justification fail where fifteen
// pass.
TEST(InutilizacaoNFeCampos, RecusasAntesDeEnviar)
{
    struct TCaso {
        TInutilizacaoCampos campos;
        // An empty string means ValidaCampos must throw nothing, so the result must equal
        // MensagemDe's "<sem exceção>" marker.
        const char* mensagem;  // empty when accepted
    };
    const QString justa15 = QStringLiteral("123456789012345");
    const TCaso casos[] = {
        {{"26", "55", "1", "", "12", justa15}, "-Informe os campos acima."},
        {{"26", "55", "", "10", "12", justa15}, "-Informe os campos acima."},
        {{"", "55", "1", "10", "12", justa15}, "-Informe os campos acima."},
        {{"26", "55", "1", "1O", "12", justa15}, "devem ser números inteiros"},
        {{"26", "55", "1", "10", "12,5", justa15}, "devem ser números inteiros"},
        {{"26", "55", "1", "0", "12", justa15}, "devem ser números inteiros"},
        {{"26", "55", "1", "10", "9", justa15}, "-Número final não pode ser menor que o inicial."},
        {{"26", "55", "1", "10", "10", justa15.left(14)}, "-Justificativa deve conter no minimo 15 caracteres."},
        {{"26", "55", "1", "10", "10", justa15}, ""},
        {{"26", "55", "1", " 9", "10 ", justa15}, ""},
    };
    for (const TCaso& caso : casos) {
        // The trace shows the range, so a failing row of the table can be identified.
        SCOPED_TRACE(caso.campos.NumIni.toStdString() + "/" + caso.campos.NumFim.toStdString());
        const QString mensagem = MensagemDe([&] { TInutilizacaoNFeHandle::ValidaCampos(caso.campos); });
        // This tests the first character, so it is true only for a non-empty expected fragment.
        if (*caso.mensagem)
            EXPECT_TRUE(mensagem.contains(QString::fromUtf8(caso.mensagem))) << mensagem.toStdString();
        else
            EXPECT_EQ(mensagem, "<sem exceção>");
    }
}

// The same fixture answers each case in turn. Rejections 241 and 563 must leave no row, and 102
// must leave exactly one. The response fields are checked to come back unchanged from the answer.
TEST_F(InutilizacaoNFeTest, So102GravaAFaixa)
{
    struct TCaso {
        const char* cStat;
        const char* xMotivo;
        bool grava;
    };
    const TCaso casos[] = {
        {"241", "Rejeicao: Um numero da faixa ja foi utilizado", false},
        // The old text search saw "102" here and recorded a rejected range.
        {"563", "Rejeicao: Ja existe pedido de inutilizacao com a mesma faixa (cStat 102 anterior)", false},
        {"102", "Inutilizacao de numero homologado", true},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.cStat);
        m_servidor.Responde("nfeInutilizacaoNF", RetInut(caso.cStat, caso.xMotivo));
        const TNfeResposta resposta = Inutiliza(Campos("10", "12"));
        EXPECT_EQ(resposta.cStat, caso.cStat);
        EXPECT_EQ(resposta.xMotivo, caso.xMotivo);
        // The count is taken after every case, in table order, so it reads 0, 0 and then 1.
        EXPECT_EQ(Gravadas().size(), caso.grava ? 1 : 0);
    }
    // The only row holds the requested series and range and the user name given by Inutiliza, in
    // the "serie:ini-fim usuario" form that Gravadas builds.
    EXPECT_EQ(Gravadas(), QStringList{"1:10-12 MARIA"});
}

TEST_F(InutilizacaoNFeTest, PedidoAssinadoComAFaixaEOCnpjLimpo)
{
    m_servidor.Responde("nfeInutilizacaoNF", RetInut("102", "Inutilizacao de numero homologado"));
    Inutiliza(Campos("10", "12"));
    const QByteArray pedido = m_servidor.UltimoPedido("nfeInutilizacaoNF");
    // The expected Id joins 35, 26, the CNPJ's digits, model 55, series 001, and the first and
    // last numbers padded to 000000010 and 000000012.
    EXPECT_TRUE(pedido.contains("Id=\"ID35261234567800019555001000000010000000012\"")) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains("<xServ>INUTILIZAR</xServ>"));
    EXPECT_TRUE(pedido.contains("<SignatureValue>"));
}

// Records 10 to 12 of series 1 first. Each later range then either must be refused with a message
// naming the recorded range and send nothing, or must be sent.
TEST_F(InutilizacaoNFeTest, FaixaSobrepostaERecusadaSemEnviar)
{
    m_servidor.Responde("nfeInutilizacaoNF", RetInut("102", "Inutilizacao de numero homologado"));
    Inutiliza(Campos("10", "12"));
    ASSERT_EQ(m_servidor.Pedidos("nfeInutilizacaoNF"), 1);

    struct TCaso {
        const char* ini;
        const char* fim;
        const char* serie;
        bool recusa;
    };
    // Ranges sharing only one end number are refused. Series "001" is treated the same as "1". A
    // range starting at 13, just past the end, and the same numbers in series 2 both go out.
    const TCaso casos[] = {
        {"12", "15", "1", true},     // touches the last number
        {"5", "10", "1", true},      // touches the first
        {"11", "11", "001", true},   // inside, series typed with zeros
        {"1", "20", "1", true},      // covers it
        {"13", "15", "1", false},    // right after
        {"10", "12", "2", false},    // another series
    };
    // Starts at 1 to count the request that recorded 10 to 12 above.
    int enviados = 1;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(std::string(caso.ini) + "-" + caso.fim + " série " + caso.serie);
        const QString mensagem = MensagemDe([&] { Inutiliza(Campos(caso.ini, caso.fim, caso.serie)); });
        if (caso.recusa) {
            EXPECT_TRUE(mensagem.contains("já inutilizados (10 a 12)")) << mensagem.toStdString();
        } else {
            EXPECT_EQ(mensagem, "<sem exceção>");
            ++enviados;
        }
        // Checked after every case. An unchanged count proves that a refused range never reached
        // the server.
        EXPECT_EQ(m_servidor.Pedidos("nfeInutilizacaoNF"), enviados);
    }
}

TEST_F(InutilizacaoNFeTest, FalhaDeComunicacaoNaoGrava)
{
    // The server drops the connection for this service, so no answer arrives. The call must throw
    // a communication failure and record nothing.
    m_servidor.DerrubaConexao("nfeInutilizacaoNF");
    const QString mensagem = MensagemDe([&] { Inutiliza(Campos("10", "12")); });
    EXPECT_TRUE(mensagem.startsWith("Falha na comunicação")) << mensagem.toStdString();
    EXPECT_TRUE(Gravadas().isEmpty());
}

} // namespace

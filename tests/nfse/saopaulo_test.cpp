// The São Paulo model: the lote built from the batch, the RPS signature
// string of the city's manual, the message signature, the city's schemas, its
// answers read back, and the whole road (send, lote query, read back) against
// the loopback city answering in the city's format.
#include "nfse_fixture.h"
#include "nfse_xml_comum.h"

#include "../nfe/certificadoteste.h"

#include "nfsecidades.h"
#include "nfseconversor.h"
#include "nfseenvio.h"
#include "nfseesquema.h"
#include "nfseresposta.h"
#include "nfseretorno.h"
#include "nfsesaopaulohandle.h"
#include "nfsesaopaulolote.h"
#include "nfseservico.h"

#include "certificadoa1.h"
#include "kxexception.h"
#include "kxsql.h"
#include "soapservidorteste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using nfeteste::TCertificadoTeste;
using nfseteste::A1;
using nfseteste::Canonico;
using nfseteste::Le;
using nfseteste::NfseTest;

// Joins a file name to the test data folder given by KOVA_NFSE_TEST_DATA; for example,
// Dados("tx2/saopaulo.txt") gives the batch used as the conversion model.
QString Dados(const char* arquivo)
{
    return QStringLiteral(KOVA_NFSE_TEST_DATA "/") + QString::fromLatin1(arquivo);
}

// Canonical XML (no declaration, empty elements as pairs), to compare
// documents whatever the writer's spelling.
// The text of the first element of that name.
QByteArray Elemento(const QByteArray& xml, const QByteArray& nome)
{
    // Only a bare opening tag is found, so an element with attributes or a prefix is missed. The
    // first closing tag of the name ends the text, so with nested elements of the same name the
    // inner one closes it.
    const qsizetype inicio = xml.indexOf("<" + nome + ">");
    const qsizetype fim = xml.indexOf("</" + nome + ">");
    // The text starts after "<", the name and ">". For "<a><b>x</b></a>" and "b", inicio is 3, the
    // text starts at 6 and fim is 7, giving "x". No opening tag, or a closing tag before it, gives
    // an empty array.
    return inicio < 0 || fim < inicio ? QByteArray() : xml.mid(inicio + nome.size() + 2, fim - inicio - nome.size() - 2);
}

// Whether the RPS signature is the string signed with the test certificate's key.
bool RpsAssinado(const QByteArray& cadeia, const QByteArray& base64)
{
    // The signature is decoded from the Base64 text of the Assinatura element into the raw bytes
    // the verify call takes.
    const QByteArray assinatura = QByteArray::fromBase64(base64);
    // The unique_ptr frees the context on every return path.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_PKEY* chave = X509_get0_pubkey(A1().Certificado());
    // Verification is SHA-1 over the whole string with the public key of the A1 test certificate.
    // A missing context or key, or any result other than 1, gives false, so a wrong string and a
    // broken signature read alike.
    return ctx && chave && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, chave) == 1
           && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.constData()),
                               size_t(assinatura.size()), reinterpret_cast<const unsigned char*>(cadeia.constData()),
                               size_t(cadeia.size()))
                  == 1;
}

// xmlsec1 checks the message's enveloped signature against the test CA.
void MensagemAssinadaConfere(const QString& pasta, const QByteArray& xml, const char* nome)
{
    // The message is written to sp-<nome>.xml in the given folder so xmlsec1 can read it from
    // disk. Each caller passes its own name, so the files of one test stay apart.
    const QString arquivo = pasta + "/sp-" + nome + ".xml";
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    QString saida;
    // The XPath picks a Signature element that is a direct child of the root, in any namespace,
    // which is where an enveloped signature over the whole document sits. The test CA is the trust
    // anchor given to xmlsec1.
    const int codigo = TCertificadoTeste::Executa(
        "xmlsec1", {"--verify", "--trusted-pem", TCertificadoTeste::Instancia().CaPem(), "--node-xpath",
                    "/*/*[local-name()='Signature']", arquivo},
        &saida);
    // A nonzero exit fails the test with xmlsec1's output attached.
    EXPECT_EQ(codigo, 0) << nome << ": " << saida.toStdString();
}

// Recusa runs f and returns the message of the EKxError it throws, or an empty string when nothing
// is thrown. Tests compare refusals as text, and an empty result means acceptance; other exception
// types are not caught here.
QString Recusa(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EKxError& e) {
        return e.Message();
    }
    return {};
}

// ----- the city's answers, as its web service gives them: the message
// inside RetornoXML of the operation's answer, escaped (SOAP 1.1).

QByteArray SoapSaoPaulo(const char* operacao, const QByteArray& retorno)
{
    // The message is HTML-escaped into RetornoXML, so "<" becomes "&lt;" and the reader must
    // unescape the answer before parsing it. The operation name becomes the element that holds
    // RetornoXML, in the city's namespace.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><"
           + QByteArray(operacao) + " xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><RetornoXML>"
           + QString::fromUtf8(retorno).toHtmlEscaped().toUtf8() + "</RetornoXML></" + QByteArray(operacao)
           + "></soap:Body></soap:Envelope>";
}

// An accepted lote with lote number 4500123 and one NFS-e, number 45 with code AB12CD34, for RPS
// 101 of series A. 4500123 is the protocol the tests expect stored.
const QByteArray kLoteAceito =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p1:RetornoEnvioLoteRPS xmlns:p1=\"http://www.prefeitura.sp.gov.br/nfe\">"
    "<Cabecalho Versao=\"1\"><Sucesso>true</Sucesso><InformacoesLote><NumeroLote>4500123</NumeroLote>"
    "<InscricaoPrestador>12345678</InscricaoPrestador><CPFCNPJRemetente><CNPJ>11222333000181</CNPJ></CPFCNPJRemetente>"
    "<DataEnvioLote>2026-11-03T10:00:00</DataEnvioLote><QtdNotasProcessadas>1</QtdNotasProcessadas>"
    "<TempoProcessamento>1</TempoProcessamento><ValorTotalServicos>300.00</ValorTotalServicos></InformacoesLote>"
    "</Cabecalho><ChaveNFeRPS><ChaveNFe><InscricaoPrestador>12345678</InscricaoPrestador><NumeroNFe>45</NumeroNFe>"
    "<CodigoVerificacao>AB12CD34</CodigoVerificacao></ChaveNFe><ChaveRPS><InscricaoPrestador>12345678</InscricaoPrestador>"
    "<SerieRPS>A</SerieRPS><NumeroRPS>101</NumeroRPS></ChaveRPS></ChaveNFeRPS></p1:RetornoEnvioLoteRPS>";
// A refused lote with one Alerta and two Erro entries. Only the errors reach the message, each as
// "code-description", joined with "; ", so the Alerta must not appear.
const QByteArray kLoteRecusado =
    "<p1:RetornoEnvioLoteRPS xmlns:p1=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho Versao=\"1\">"
    "<Sucesso>false</Sucesso></Cabecalho><Alerta><Codigo>203</Codigo><Descricao>Alerta sem efeito</Descricao></Alerta>"
    "<Erro><Codigo>1206</Codigo><Descricao>Assinatura do RPS incorreta.</Descricao><ChaveRPS>"
    "<InscricaoPrestador>12345678</InscricaoPrestador><SerieRPS>A</SerieRPS><NumeroRPS>101</NumeroRPS></ChaveRPS></Erro>"
    "<Erro><Codigo>1057</Codigo><Descricao>Código de serviço inválido.</Descricao></Erro></p1:RetornoEnvioLoteRPS>";
// A test lote: checked as a real one, no lote number, no NFS-e.
const QByteArray kTesteAceito =
    "<p1:RetornoEnvioLoteRPS xmlns:p1=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho Versao=\"1\">"
    "<Sucesso>true</Sucesso></Cabecalho></p1:RetornoEnvioLoteRPS>";
// A successful query answer with one NFe for RPS 101, issued at 2026-11-03T10:01:02. Reading it
// yields NFS-e 45, its code and the issue date.
const QByteArray kConsultaEmitida =
    "<p1:RetornoConsulta xmlns:p1=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho Versao=\"1\"><Sucesso>true</Sucesso>"
    "</Cabecalho><NFe><ChaveNFe><InscricaoPrestador>12345678</InscricaoPrestador><NumeroNFe>45</NumeroNFe>"
    "<CodigoVerificacao>AB12CD34</CodigoVerificacao></ChaveNFe><DataEmissaoNFe>2026-11-03T10:01:02</DataEmissaoNFe>"
    "<NumeroLote>4500123</NumeroLote><ChaveRPS><InscricaoPrestador>12345678</InscricaoPrestador><SerieRPS>A</SerieRPS>"
    "<NumeroRPS>101</NumeroRPS></ChaveRPS><TipoRPS>RPS-M</TipoRPS><DataEmissaoRPS>2026-11-03</DataEmissaoRPS>"
    "<DataFatoGeradorNFe>2026-11-03T00:00:00</DataFatoGeradorNFe><CPFCNPJPrestador><CNPJ>11222333000181</CNPJ>"
    "</CPFCNPJPrestador><RazaoSocialPrestador>EMPRESA TESTE LTDA</RazaoSocialPrestador><EnderecoPrestador>"
    "<Logradouro>RUA A</Logradouro><Cidade>3550308</Cidade><UF>SP</UF></EnderecoPrestador><StatusNFe>N</StatusNFe>"
    "<TributacaoNFe>T</TributacaoNFe><OpcaoSimples>0</OpcaoSimples><ValorServicos>300.00</ValorServicos>"
    "<CodigoServico>2917</CodigoServico><AliquotaServicos>0.05</AliquotaServicos><ValorISS>15.00</ValorISS>"
    "<ValorCredito>0.00</ValorCredito><ISSRetido>false</ISSRetido><Discriminacao>CONSULTORIA</Discriminacao></NFe>"
    "</p1:RetornoConsulta>";
// A successful query with no NFe: it is read as accepted, with nothing issued yet.
const QByteArray kConsultaVazia =
    "<p1:RetornoConsulta xmlns:p1=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho Versao=\"1\"><Sucesso>true</Sucesso>"
    "</Cabecalho></p1:RetornoConsulta>";
// A refused query answer with error 1223, which the route test expects to find in the memo.
const QByteArray kConsultaRecusada =
    "<p1:RetornoConsulta xmlns:p1=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho Versao=\"1\"><Sucesso>false</Sucesso>"
    "</Cabecalho><Erro><Codigo>1223</Codigo><Descricao>Lote não encontrado.</Descricao></Erro></p1:RetornoConsulta>";

// The manual's example (item 4.3.2): the RPS and the string it signs.
const QByteArray kRpsDoManual =
    "<RPS><Assinatura/><ChaveRPS><InscricaoPrestador>31000000</InscricaoPrestador><SerieRPS>OL03</SerieRPS>"
    "<NumeroRPS>1</NumeroRPS></ChaveRPS><TipoRPS>RPS-M</TipoRPS><DataEmissao>2007-01-03</DataEmissao>"
    "<StatusRPS>N</StatusRPS><TributacaoRPS>T</TributacaoRPS><ValorServicos>20500</ValorServicos>"
    "<ValorDeducoes>5000</ValorDeducoes><CodigoServico>2658</CodigoServico><AliquotaServicos>0.05</AliquotaServicos>"
    "<ISSRetido>false</ISSRetido><CPFCNPJTomador><CPF>13167474254</CPF></CPFCNPJTomador>%1<Discriminacao>X</Discriminacao>"
    "</RPS>";

// With the manual's RPS the string is 86 characters. It holds inscription 31000000, series "OL03 "
// padded to 5, number 1 in 12 digits, the date as 20070103 and the flags "TNN". Then come each
// value's digits, point dropped, right-aligned in 15 positions (20500 and 5000), service 02658,
// indicator 1 and the CPF padded to 14 digits.
TEST(NFSeSaoPaulo, CadeiaDaAssinaturaDoRpsComoOManual)
{
    const QString rps = QString::fromLatin1(kRpsDoManual);
    // An empty %1 leaves the RPS without intermediary elements.
    EXPECT_EQ(TNFSeSaoPauloLote::CadeiaAssinatura(rps.arg(QString()).toUtf8()),
              QByteArray("31000000OL03 00000000000120070103TNN00000000205000000000000050000002658100013167474254"));
    // With an intermediary, three parts are appended: its indicator 2, its 14-digit CNPJ and "S"
    // for ISSRetidoIntermediario true, making 102 characters in all. The intermediary's municipal
    // inscription does not enter the string.
    EXPECT_EQ(TNFSeSaoPauloLote::CadeiaAssinatura(
                  rps.arg(QStringLiteral("<CPFCNPJIntermediario><CNPJ>09999999000106</CNPJ></CPFCNPJIntermediario>"
                                         "<InscricaoMunicipalIntermediario>99999999</InscricaoMunicipalIntermediario>"
                                         "<ISSRetidoIntermediario>true</ISSRetidoIntermediario>"))
                      .toUtf8()),
              QByteArray("31000000OL03 00000000000120070103TNN00000000205000000000000050000002658100013167474254"
                         "209999999000106S"));
    // A taker without CPF/CNPJ: indicator 3 and 14 zeros; cents kept.
    QString semTomador = rps.arg(QString());
    semTomador.replace(QStringLiteral("<CPFCNPJTomador><CPF>13167474254</CPF></CPFCNPJTomador>"), QString())
        .replace(QStringLiteral("<ValorServicos>20500</ValorServicos>"), QStringLiteral("<ValorServicos>500.85</ValorServicos>"))
        .replace(QStringLiteral("<ISSRetido>false</ISSRetido>"), QStringLiteral("<ISSRetido>true</ISSRetido>"));
    const QByteArray cadeia = TNFSeSaoPauloLote::CadeiaAssinatura(semTomador.toUtf8());
    // Without a taker the length stays 86: 36 characters up to the flags, 15 and 15 for the
    // values, 5 for the service, 1 for the indicator and 14 zeros. ISSRetido true turns the third
    // flag to "S", and 500.85 becomes 50085.
    EXPECT_EQ(cadeia.size(), 86);
    EXPECT_TRUE(cadeia.endsWith("TNS00000000005008500000000050000002658300000000000000")) << cadeia.constData();
    // Removing the date text leaves DataEmissao empty, and the string is refused with a message
    // starting "-Falta DataEmissao" rather than built shorter.
    EXPECT_TRUE(Recusa([&] {
                    TNFSeSaoPauloLote::CadeiaAssinatura(QString(semTomador).replace("2007-01-03", "").toUtf8());
                }).startsWith(QStringLiteral("-Falta DataEmissao")));
}

// The batch of the RPS-block reference (São Paulo's handle) converted,
// signed and checked as the city checks it.
TEST(NFSeSaoPaulo, LoteDoLoteTx2AssinadoEConferidoPeloEsquemaDaCidade)
{
    // The tx2 model is converted for the São Paulo model and compared, in canonical form, with the
    // reference XML kept beside it.
    const QByteArray xml = TNFSeConversor::Converte(Dados("tx2/saopaulo.txt"), TNFSeCidades::fmSaoPaulo,
                                                    QStringLiteral("São Paulo"));
    EXPECT_EQ(Canonico(xml), Canonico(Le(Dados("xml/saopaulo.xml"))));
    // Unsigned, the city's schema refuses it: it asks for both signatures.
    EXPECT_TRUE(Recusa([&] { TNFSeEsquema::Valida(xml, TNFSeCidades::fmSaoPaulo, QStringLiteral("São Paulo")); })
                    .startsWith(QStringLiteral("-O XML do lote de São Paulo não passou")));

    // The service is set up for the city by its IBGE code 3550308, the code the route fixture also
    // uses for São Paulo.
    TNFSeConfiguracao configuracao;
    configuracao.Cidade = TNFSeCidades::PorIbge(QStringLiteral("3550308"));
    const TNFSeServico servico(A1(), configuracao);
    // The signed lote is then accepted by the same schema that refused the unsigned one.
    const QByteArray assinado = servico.Assina(xml);
    EXPECT_EQ(Recusa([&] { TNFSeEsquema::Valida(assinado, TNFSeCidades::fmSaoPaulo, QStringLiteral("São Paulo")); }),
              QString());
    // The RPS string of the manual's item 4.3.2, field by field.
    const QByteArray cadeia = QByteArray("12345678") + "A    " + "000000000123" + "20261103" + "F" + "N" + "N"
                              + "000000000040000" + "000000000002000" + "02917" + "2" + "12345678000195";
    ASSERT_EQ(cadeia.size(), 86);
    // The first RPS element is cut out of the signed lote and re-wrapped in its tags, since
    // Elemento returns only the inner text. The string built from it must equal the hand-made one.
    EXPECT_EQ(TNFSeSaoPauloLote::CadeiaAssinatura(
                  "<RPS>" + Elemento(assinado.mid(assinado.indexOf("<RPS>")), "RPS") + "</RPS>"),
              cadeia);
    // The Assinatura the service wrote must verify against that string with the test certificate's
    // key.
    EXPECT_TRUE(RpsAssinado(cadeia, Elemento(assinado, "Assinatura")));
    // Changing the first flag from F to T must break verification, showing the signature is bound
    // to the exact string.
    EXPECT_FALSE(RpsAssinado(QByteArray(cadeia).replace("FNN", "TNN"), Elemento(assinado, "Assinatura")));
    // One message signature, over the whole document, as the manual asks.
    EXPECT_EQ(assinado.count("</Signature>"), 1);
    EXPECT_TRUE(assinado.contains("<Reference URI=\"\">"));
    EXPECT_FALSE(assinado.contains("KeyValue"));
    // Each test gets its own temporary folder under the test database's work folder, removed when
    // the QTemporaryDir goes out of scope.
    QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath("nfse-sp-XXXXXX"));
    MensagemAssinadaConfere(pasta.path(), assinado, "lote");
    // After signing, the service value is raised to 4000.00. xmlsec1 must then reject the message,
    // showing the message signature covers the RPS values.
    QByteArray alterado = assinado;
    alterado.replace("<ValorServicos>400.00</ValorServicos>", "<ValorServicos>4000.00</ValorServicos>");
    QString saida;
    QFile f(pasta.path() + "/alterado.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(alterado);
    f.close();
    EXPECT_NE(TCertificadoTeste::Executa("xmlsec1", {"--verify", "--trusted-pem", TCertificadoTeste::Instancia().CaPem(),
                                                    "--node-xpath", "/*/*[local-name()='Signature']", f.fileName()},
                                         &saida),
              0);
}

// Each case swaps one line of the tx2 model for a value or key the city does not accept, writes
// the result to its own file as Latin-1, and expects the conversion to refuse it with the exact
// message.
TEST(NFSeSaoPaulo, LoteRecusaOQueACidadeNaoToma)
{
    const QString modelo = QString::fromLatin1(Le(Dados("tx2/saopaulo.txt")));
    ASSERT_FALSE(modelo.isEmpty());
    QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath("nfse-sp-XXXXXX"));
    struct {
        const char* de;
        const char* para;
        const char* recusa;
    } casos[] = {
        {"CodigoItemListaServico=02917", "CodigoItemListaServico=CONSULT",
         "-O código do serviço \"CONSULT\" do lote de São Paulo não é um número."},
        {"CpfCnpjTomador=12.345.678/0001-95", "CpfCnpjTomador=123.456.789-0",
         "-O CPF/CNPJ do tomador \"123.456.789-0\" do lote de São Paulo não tem 11 nem 14 dígitos."},
        {"ISSRetido=false", "ISSRetido=false\r\nValorIss=20.00",
         "-A chave \"VALORISS\" do lote não é conhecida no padrão de São Paulo."},
        {"ValorPis=2.60", "ValorPis=2.60\r\nValorPis=3.00", "-A chave \"ValorPis\" aparece duas vezes no lote de São Paulo."},
        {"Versao=1", "Versao=2", "-O lote de São Paulo pede a versão 2 do padrão; o sistema escreve a versão 1."},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.de);
        QString texto = modelo;
        // The model must still contain the line a case replaces; otherwise the file would be
        // unchanged and the case would test nothing.
        ASSERT_TRUE(texto.contains(QLatin1String(c.de)));
        texto.replace(QLatin1String(c.de), QLatin1String(c.para));
        // The files are numbered lote1.txs, lote2.txs and so on, so each case reads its own edit.
        const QString caminho = pasta.filePath(QStringLiteral("lote%1.txs").arg(++n));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toLatin1());
        f.close();
        EXPECT_EQ(Recusa([&] { TNFSeConversor::Converte(caminho, TNFSeCidades::fmSaoPaulo, QStringLiteral("São Paulo")); }),
                  QString::fromUtf8(c.recusa));
    }
    // A place of service in São Paulo itself is taxed there; the CCM of a
    // taker outside the city stays out.
    QString texto = modelo;
    // The two city codes trade places: the service is placed in 3550308 and the taker in 3509502.
    texto.replace(QLatin1String("CodigoCidadePrestacao=3509502"), QLatin1String("CodigoCidadePrestacao=3550308"))
        .replace(QLatin1String("CodigoCidadeTomador=3550308"), QLatin1String("CodigoCidadeTomador=3509502"));
    const QString caminho = pasta.filePath(QStringLiteral("local.txs"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto.toLatin1());
    f.close();
    const QByteArray xml = TNFSeConversor::Converte(caminho, TNFSeCidades::fmSaoPaulo, QStringLiteral("São Paulo"));
    // Elemento reads the first TributacaoRPS, that of the model's one RPS.
    EXPECT_EQ(Elemento(xml, "TributacaoRPS"), "T");
    EXPECT_FALSE(xml.contains("InscricaoMunicipalTomador"));
}

// Every canned answer must pass the city's schema before it is used, so a mistake in them fails
// here and not as a reading error.
TEST(NFSeSaoPaulo, RespostasDaCidadeLidasEConferidasPeloEsquema)
{
    for (const QByteArray& resposta : {kLoteAceito, kLoteRecusado, kTesteAceito, kConsultaEmitida, kConsultaVazia,
                                       kConsultaRecusada}) {
        EXPECT_EQ(Recusa([&] { TNFSeEsquema::Valida(resposta, TNFSeCidades::fmSaoPaulo, QStringLiteral("São Paulo")); }),
                  QString())
            << resposta.left(80).constData();
    }
    // Each case gives the status, protocol, message and NFS-e count that TNFSeResposta::Le must
    // read. "consulta sem NFS-e" is passed bare, without the SOAP envelope. A refusal with no Erro
    // element gets a fixed text instead of an empty message.
    struct {
        const char* nome;
        QByteArray resposta;
        TNFSeResposta::TSituacao situacao;
        const char* protocolo;
        const char* mensagem;
        int notas;
    } casos[] = {
        {"lote aceito", SoapSaoPaulo("EnvioLoteRPSResponse", kLoteAceito), TNFSeResposta::srAceita, "4500123", "", 0},
        {"lote recusado", SoapSaoPaulo("EnvioLoteRPSResponse", kLoteRecusado), TNFSeResposta::srRecusada, "",
         "1206-Assinatura do RPS incorreta.; 1057-Código de serviço inválido.", 0},
        {"lote de teste", SoapSaoPaulo("TesteEnvioLoteRPSResponse", kTesteAceito), TNFSeResposta::srAceita, "", "", 0},
        {"consulta com a NFS-e", SoapSaoPaulo("ConsultaLoteResponse", kConsultaEmitida), TNFSeResposta::srEmitida, "", "", 1},
        {"consulta sem NFS-e", kConsultaVazia, TNFSeResposta::srAceita, "", "", 0},
        {"consulta recusada", SoapSaoPaulo("ConsultaLoteResponse", kConsultaRecusada), TNFSeResposta::srRecusada, "",
         "1223-Lote não encontrado.", 0},
        {"recusa sem motivo", "<p1:RetornoConsulta xmlns:p1=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho Versao=\"1\">"
                              "<Sucesso>false</Sucesso></Cabecalho></p1:RetornoConsulta>",
         TNFSeResposta::srRecusada, "", "A prefeitura não atendeu o pedido e não informou o motivo.", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const TNFSeResposta r = TNFSeResposta::Le(c.resposta);
        EXPECT_EQ(r.Situacao, c.situacao);
        EXPECT_EQ(r.Protocolo, QString::fromUtf8(c.protocolo));
        EXPECT_EQ(r.Mensagem(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.Notas.size(), c.notas);
    }
    // The issued answer is read again to check the note's fields: number 45, code AB12CD34, the
    // date 2026-11-03 taken from 2026-11-03T10:01:02, and the note's XML starting at its NFe
    // element.
    const TNFSeResposta emitida = TNFSeResposta::Le(SoapSaoPaulo("ConsultaLoteResponse", kConsultaEmitida));
    ASSERT_EQ(emitida.Notas.size(), 1);
    EXPECT_EQ(emitida.Notas[0].Numero, "45");
    EXPECT_EQ(emitida.Notas[0].CodigoVerificacao, "AB12CD34");
    EXPECT_EQ(TNFSeRetorno::DataDoTexto(emitida.Notas[0].DataEmissao), QDate(2026, 11, 3));
    EXPECT_TRUE(emitida.Notas[0].Xml.startsWith("<NFe>")) << emitida.Notas[0].Xml.constData();
}

// The addresses shipped with the program: São Paulo's, from the city's
// manual; the other cities of its model have none.
TEST(NFSeSaoPaulo, EnderecosDoArquivoDoPrograma)
{
    // ArquivoServidores is left unset here, so the addresses checked are the ones the program
    // carries.
    TNFSeConfiguracao configuracao;
    configuracao.Cidade = TNFSeCidades::PorIbge(QStringLiteral("3550308"));
    // In homologation the send goes to the test operation, TesteEnvioLoteRPSRequest with the
    // testeenvio action.
    configuracao.Homologacao = true;
    {
        const TNFSeServico servico(A1(), configuracao);
        const TNFSeServico::TEndereco envio = servico.Endereco();
        EXPECT_EQ(envio.Url, "https://nfews.prefeitura.sp.gov.br/lotenfe.asmx");
        EXPECT_EQ(envio.Operacao, "TesteEnvioLoteRPSRequest");
        EXPECT_EQ(envio.Acao, "http://www.prefeitura.sp.gov.br/nfe/ws/testeenvio");
        EXPECT_EQ(envio.Parametro, "MensagemXML");
        EXPECT_EQ(envio.VersaoSchema, "1");
        // Endereco(true) gives the query address: ConsultaLoteRequest with the consultaLote
        // action, in the same namespace and schema version.
        const TNFSeServico::TEndereco consulta = servico.Endereco(true);
        EXPECT_EQ(consulta.Operacao, "ConsultaLoteRequest");
        EXPECT_EQ(consulta.Acao, "http://www.prefeitura.sp.gov.br/nfe/ws/consultaLote");
        EXPECT_EQ(consulta.Namespace, "http://www.prefeitura.sp.gov.br/nfe");
        EXPECT_EQ(consulta.VersaoSchema, "1");
    }
    // In production the send uses EnvioLoteRPSRequest and the envioLoteRPS action.
    configuracao.Homologacao = false;
    {
        const TNFSeServico servico(A1(), configuracao);
        EXPECT_EQ(servico.Endereco().Operacao, "EnvioLoteRPSRequest");
        EXPECT_EQ(servico.Endereco().Acao, "http://www.prefeitura.sp.gov.br/nfe/ws/envioLoteRPS");
    }
    // For the other two cities of the model, Endereco throws a message naming the city and the
    // environment. Homologacao is still false here, so the message says production.
    for (const char* ibge : {"1501402", "5300108"}) {
        configuracao.Cidade = TNFSeCidades::PorIbge(QString::fromLatin1(ibge));
        const TNFSeServico servico(A1(), configuracao);
        EXPECT_EQ(Recusa([&] { servico.Endereco(); }),
                  QStringLiteral("-Não há endereço do serviço de NFS-e de %1 no ambiente de produção.")
                      .arg(QString::fromUtf8(configuracao.Cidade->nome)));
    }
}

// São Paulo at the loopback city, with note 000101 of the RPS fixture.
class SaoPauloRoteiroTest : public NfseTest {
protected:
    // m_pasta is declared first and so built before the other members, which lets the constructor
    // body use its path. The old XDG_DATA_HOME is read in the initialiser list, before the body
    // replaces it, so the destructor can put it back.
    SaoPauloRoteiroTest() : m_xdgAntigo(qgetenv("XDG_DATA_HOME")), m_servidor(TCertificadoTeste::Instancia().CaPem())
    {
        // The batch files go to this test's own folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.path()));
        // The company's CNPJ, CNAE, Simples option and city activity code, the city's ISS rate of
        // 5, every address's country and service code 02917 are set before note 000101 is
        // inserted.
        m_banco.Execute({
            "Update AllEmpresas Set Cnpj = '11.222.333/0001-81', Cnae = '6201500', OptanteSimples = '0', "
            "CodigoAtividadePrefeitura = '0107' Where Pk_Empresas = 1",
            "Update AllMunicipio Set AliqIss = 5 Where Pk_Municipio = 1",
            "Update AllEndCliFor Set Fk_Pais = 1058",
            "Insert Into LfCodigoServico (Pk_CodigoServico, Descricao, CodTribMunicipio) "
            "Values ('02917', 'Consultoria', '620150001')",
        });
        // Reloaded so the session's company carries the updated values.
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        InsereNota({1, "000101", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV1", 2, 150, "Consultoria", 9.75, 15}}});

        // The servers file gives both environments of 3550308 the loopback server's URL for
        // sending and querying, with SOAP 1.1 and the city's namespace, parameter and schema
        // version. Production uses the envioLoteRPS action and homologation testeenvio; these last
        // segments are the keys the tests pass to RespondeBruto.
        const QString ini = m_pasta.filePath("nfseServidores.ini");
        QFile arquivo(ini);
        arquivo.open(QIODevice::WriteOnly);
        for (const char* ambiente : {"Homologacao", "Producao"}) {
            arquivo.write("[3550308-" + QByteArray(ambiente) + "]\nEnvio=" + m_servidor.Url("ws/lotenfe.asmx").toUtf8()
                          + "\nSoap=1.1\nAcao=http://www.prefeitura.sp.gov.br/nfe/ws/"
                          + (qstrcmp(ambiente, "Producao") == 0 ? "envioLoteRPS\nOperacao=EnvioLoteRPSRequest"
                                                                : "testeenvio\nOperacao=TesteEnvioLoteRPSRequest")
                          + "\nNamespace=http://www.prefeitura.sp.gov.br/nfe\nParametro=MensagemXML\nVersaoSchema=1\n"
                            "Consulta="
                          + m_servidor.Url("ws/lotenfe.asmx").toUtf8()
                          + "\nAcaoConsulta=http://www.prefeitura.sp.gov.br/nfe/ws/consultaLote\n"
                            "OperacaoConsulta=ConsultaLoteRequest\n\n");
        }
        arquivo.close();
        // Production by default, with the company's CNPJ and a punctuated municipal inscription.
        // The loopback server's CA is trusted, the servers file above is the one given, and logs
        // go to the test's folder.
        m_configuracao.Cidade = TNFSeCidades::PorIbge(QStringLiteral("3550308"));
        m_configuracao.Homologacao = false;
        m_configuracao.Cnpj = QStringLiteral("11222333000181");
        m_configuracao.InscricaoMunicipal = QStringLiteral("1.234.567-8");
        m_configuracao.ArquivoCa = m_servidor.CaConfiavel();
        m_configuracao.ArquivoServidores = ini;
        m_configuracao.PastaLog = m_pasta.filePath("NFSe/Log");
        m_configuracao.SegundosTotal = 20;
    }

    // XDG_DATA_HOME is put back so later tests do not write into this test's removed folder.
    ~SaoPauloRoteiroTest() override { qputenv("XDG_DATA_HOME", m_xdgAntigo); }

    // Envia builds the service and a sender whose log lines go to m_memo, then sends note 000101
    // of pedido 1 and returns the sender's result.
    TNFSeEnvio::TResultado Envia()
    {
        TNFSeServico servico(A1(), m_configuracao);
        TNFSeEnvio envio(servico, [this](const QString& l) { m_memo << l; });
        return envio.EnviaNota(1, QStringLiteral("000101"));
    }

    // LeRetorno fills the line for pedido 1 from its NotaEletronica row (key and lote protocol)
    // and queries the city with a new service. The first two callbacks feed m_memo and the third
    // feeds m_avisos.
    TNFSeRetorno::TResultado LeRetorno()
    {
        const auto linha = kxsql::Select(m_banco.Connection(),
                                         "SELECT PK_NOTAELETRONICA, PROTOCOLOLOTE FROM NOTAELETRONICA WHERE FK_PEDIDONOTA = 1");
        TNFSeRetorno::TLinha l;
        l.PedidoNota = 1;
        l.Numero = QStringLiteral("000101");
        l.DataEmissao = QDate(2026, 11, 3);
        l.PkNotaEletronica = kxsql::Key(linha.value(0).value(0));
        // The protocol is trimmed before use, as Guardado trims what it shows.
        l.Protocolo = kxsql::Text(linha.value(0).value(1)).trimmed();
        TNFSeServico servico(A1(), m_configuracao);
        TNFSeRetorno retorno(
            3550308, [this](const QString& t) { m_memo << t; }, [this](const QString& t) { m_memo << t; },
            [this](const QString& t) { m_avisos << t; });
        return retorno.Consulta(servico, l);
    }

    // Guardado gives the protocol, NFS-e number and code of pedido 1's NotaEletronica row, shows
    // null fields as "null", and returns an empty list when the row does not exist.
    QStringList Guardado()
    {
        const auto linhas = kxsql::Select(m_banco.Connection(),
                                          "SELECT PROTOCOLOLOTE, NUMERONFE, CODVERIFICACAO FROM NOTAELETRONICA "
                                          "WHERE FK_PEDIDONOTA = 1");
        QStringList textos;
        for (const QVariant& v : linhas.value(0))
            textos << (v.isNull() ? QStringLiteral("null") : v.toString().trimmed());
        return textos;
    }

    // The message as the city received it, out of its escaped parameter.
    QByteArray Recebido(const char* acao) const
    {
        // The last request the server received for that action, with the message taken out of
        // MensagemXML.
        QByteArray pedido = m_servidor.UltimoPedido(QString::fromLatin1(acao));
        QByteArray mensagem = Elemento(pedido, "MensagemXML");
        // "&amp;" is replaced last, so an escaped "&lt;" in the message text, which arrives as
        // "&amp;lt;", comes back as "&lt;" and not as "<".
        mensagem.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        return mensagem;
    }

    // The test's folder holds the servers file, the log folder and, through XDG_DATA_HOME, the
    // batch files.
    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("nfse-sp-XXXXXX")};
    QByteArray m_xdgAntigo;
    // The loopback city: its CA goes into the configuration, and Recebido and the tests read its
    // recorded requests.
    kovateste::TSoapServidorTeste m_servidor;
    TNFSeConfiguracao m_configuracao;
    // Lines the sender and the query report, checked by content and cleared between steps.
    QStringList m_memo;
    // Lines given to the query's warning callback.
    QStringList m_avisos;
};

// The full route. The send stores only protocol 4500123. The query by that lote number then stores
// NFS-e 45 and its code, the note's XML and the issue date, without warnings.
TEST_F(SaoPauloRoteiroTest, EnvioConsultaDoLoteELeituraDaNFSe)
{
    m_servidor.RespondeBruto(QStringLiteral("envioLoteRPS"), SoapSaoPaulo("EnvioLoteRPSResponse", kLoteAceito));
    EXPECT_EQ(Envia(), TNFSeEnvio::erProtocolo);
    EXPECT_EQ(Guardado(), (QStringList{"4500123", "null", "null"}));
    EXPECT_TRUE(m_memo.contains("Protocolo NFS-e: 4500123"));
    // The request body must hold the operation element with VersaoSchema 1 before the escaped
    // MensagemXML.
    const QByteArray pedido = m_servidor.UltimoPedido(QStringLiteral("envioLoteRPS"));
    EXPECT_TRUE(pedido.contains("<EnvioLoteRPSRequest xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><VersaoSchema>1"
                                "</VersaoSchema><MensagemXML>"))
        << pedido.left(400).constData();
    // The lote as it left: the city's schema, both signatures.
    const QByteArray lote = Recebido("envioLoteRPS");
    EXPECT_EQ(Recusa([&] { TNFSeEsquema::Valida(lote, TNFSeCidades::fmSaoPaulo, QStringLiteral("São Paulo")); }), QString());
    // The RPS as sent must carry a signature over its own string, and its number goes without
    // leading zeros, 101 for note 000101.
    const QByteArray rps = "<RPS>" + Elemento(lote.mid(lote.indexOf("<RPS>")), "RPS") + "</RPS>";
    EXPECT_TRUE(RpsAssinado(TNFSeSaoPauloLote::CadeiaAssinatura(rps), Elemento(lote, "Assinatura")));
    EXPECT_EQ(Elemento(lote, "NumeroRPS"), "101");
    MensagemAssinadaConfere(m_pasta.path(), lote, "envio");

    // The lote query: signed, by the lote number, read as São Paulo reads it.
    m_memo.clear();
    m_servidor.RespondeBruto(QStringLiteral("consultaLote"), SoapSaoPaulo("ConsultaLoteResponse", kConsultaEmitida));
    EXPECT_EQ(LeRetorno(), TNFSeRetorno::rrEmitida);
    // After the query the row keeps its protocol and gains the NFS-e number and code.
    EXPECT_EQ(Guardado(), (QStringList{"4500123", "45", "AB12CD34"}));
    EXPECT_TRUE(m_memo.contains("NFS-e Número: 45"));
    EXPECT_TRUE(m_avisos.isEmpty());
    const QByteArray consulta = Recebido("consultaLote");
    EXPECT_EQ(Elemento(consulta, "NumeroLote"), "4500123");
    EXPECT_EQ(Recusa([&] { TNFSeEsquema::Valida(consulta, TNFSeCidades::fmSaoPaulo, QStringLiteral("São Paulo")); }),
              QString());
    MensagemAssinadaConfere(m_pasta.path(), consulta, "consulta");
    // The answer's NFe XML is kept in NOTA.XMLNFE, and the date part of DataEmissaoNFe is kept in
    // DTEMISSAONFE.
    const QString xml =
        kxsql::Text(kxsql::Select(m_banco.Connection(), "SELECT XMLNFE FROM NOTA WHERE PK_PEDIDONOTA = 1").value(0).value(0));
    EXPECT_TRUE(xml.startsWith("<NFe>")) << xml.toStdString();
    const auto emissao = kxsql::Select(m_banco.Connection(), "SELECT DTEMISSAONFE FROM NOTAELETRONICA").value(0).value(0);
    EXPECT_EQ(emissao.toDate(), QDate(2026, 11, 3));
}

// Each refusal leaves the stored rows as they were and tells the user: the memo gets the reasons,
// and for a refused query the warning callback gets MsgAvisoErro.
TEST_F(SaoPauloRoteiroTest, RecusasDaCidadeNadaGuardamEAvisam)
{
    // A refused lote stores nothing; the city's reasons reach the memo.
    m_servidor.RespondeBruto(QStringLiteral("envioLoteRPS"), SoapSaoPaulo("EnvioLoteRPSResponse", kLoteRecusado));
    EXPECT_EQ(Envia(), TNFSeEnvio::erRecusada);
    EXPECT_TRUE(Guardado().isEmpty());
    EXPECT_EQ(m_memo.last(), "Motivo: 1206-Assinatura do RPS incorreta.; 1057-Código de serviço inválido.");

    // Homologation goes to the test operation: checked, nothing issued, nothing stored.
    m_memo.clear();
    m_configuracao.Homologacao = true;
    m_servidor.RespondeBruto(QStringLiteral("testeenvio"), SoapSaoPaulo("TesteEnvioLoteRPSResponse", kTesteAceito));
    // A test send ends as erRecusada although the city answers Sucesso true. Exactly one request
    // reached testeenvio.
    EXPECT_EQ(Envia(), TNFSeEnvio::erRecusada);
    EXPECT_EQ(m_servidor.Pedidos(QStringLiteral("testeenvio")), 1);
    EXPECT_TRUE(Guardado().isEmpty());
    EXPECT_TRUE(m_memo.last().contains("envio de teste")) << m_memo.last().toStdString();

    // A lote the city does not find: reported, the row kept, the box shown.
    m_configuracao.Homologacao = false;
    // A production send first stores protocol 4500123, so the queries below have a lote to ask
    // for.
    m_servidor.RespondeBruto(QStringLiteral("envioLoteRPS"), SoapSaoPaulo("EnvioLoteRPSResponse", kLoteAceito));
    ASSERT_EQ(Envia(), TNFSeEnvio::erProtocolo);
    m_memo.clear();
    m_servidor.RespondeBruto(QStringLiteral("consultaLote"), SoapSaoPaulo("ConsultaLoteResponse", kConsultaRecusada));
    EXPECT_EQ(LeRetorno(), TNFSeRetorno::rrRecusada);
    EXPECT_TRUE(m_memo.contains("1223-Lote não encontrado."));
    EXPECT_EQ(m_avisos, QStringList{TNFSeRetorno::MsgAvisoErro});
    EXPECT_EQ(Guardado(), (QStringList{"4500123", "null", "null"}));
    // Not yet processed: only reported.
    m_servidor.RespondeBruto(QStringLiteral("consultaLote"), SoapSaoPaulo("ConsultaLoteResponse", kConsultaVazia));
    // A successful answer without NFe is read as still in processing and leaves the stored
    // protocol alone.
    EXPECT_EQ(LeRetorno(), TNFSeRetorno::rrEmProcessamento);
    EXPECT_EQ(Guardado(), (QStringList{"4500123", "null", "null"}));

    // A city of the model without an address is refused by name, before anything leaves.
    const int pedidos = m_servidor.TotalPedidos();
    m_configuracao.Cidade = TNFSeCidades::PorIbge(QStringLiteral("1501402"));
    // Deleting the NotaEletronica rows lets the last Guardado check show that the refused send
    // wrote no row.
    m_banco.Execute({"Delete From NotaEletronica"});
    EXPECT_EQ(Recusa([this] { Envia(); }), "-Não há endereço do serviço de NFS-e de Belém no ambiente de produção.");
    EXPECT_EQ(m_servidor.TotalPedidos(), pedidos);
    EXPECT_TRUE(Guardado().isEmpty());
}

} // namespace

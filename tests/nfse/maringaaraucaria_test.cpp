// Maringá (ABRASF 2.01, sent synchronously) and Araucária (IPM's note, sent
// synchronously with the company's login): the lote built from the batch,
// checked against Maringá's schema, signed and verified; the cities' answers
// read back; the addresses shipped; and the whole road (send, read back,
// Maringá's lote query) against the loopback city answering in each format.
#include "nfse_fixture.h"
#include "nfse_xml_comum.h"

#include "../nfe/certificadoteste.h"

#include "nfseabrasf201lote.h"
#include "nfsecidades.h"
#include "nfseconversor.h"
#include "nfseenvio.h"
#include "nfseesquema.h"
#include "nfseresposta.h"
#include "nfseretorno.h"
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

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

namespace {

using nfeteste::TCertificadoTeste;
using nfseteste::A1;
using nfseteste::Canonico;
using nfseteste::Le;
using nfseteste::NfseTest;

QString Dados(const char* arquivo)
{
    return QStringLiteral(KOVA_NFSE_TEST_DATA "/") + QString::fromLatin1(arquivo);
}

void Grava(const QString& caminho, const QByteArray& conteudo)
{
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(conteudo);
}

// Canonical XML (no declaration, no blank text between elements), to compare
// documents whatever the writer's spelling.
QString Recusa(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EKxError& e) {
        return e.Message();
    }
    return {};
}

QByteArray Desescapa(QByteArray texto)
{
    return texto.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
}

// xmlsec1 checks one signature of the document against the test CA; the Id
// attributes of Maringá's signed elements are named for it.
int VerificaAssinatura(const QString& pasta, const QByteArray& xml, const char* caminho, const char* nome,
                       bool mostraFalha = true)
{
    const QString arquivo = pasta + "/" + nome + ".xml";
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    f.write(xml);
    f.close();
    QString saida;
    const int codigo = TCertificadoTeste::Executa(
        "xmlsec1", {"--verify", "--trusted-pem", TCertificadoTeste::Instancia().CaPem(), "--id-attr:Id",
                    "http://www.abrasf.org.br/nfse.xsd:InfDeclaracaoPrestacaoServico", "--id-attr:Id",
                    "http://www.abrasf.org.br/nfse.xsd:LoteRps", "--node-xpath", caminho, arquivo},
        &saida);
    if (codigo != 0 && mostraFalha)
        std::cerr << nome << ": " << saida.toStdString() << '\n';
    return codigo;
}

const char kRpsAssinatura[] = "//*[local-name()='Rps']/*[local-name()='Signature']";
const char kLoteAssinatura[] = "/*/*[local-name()='Signature']";

TNFSeConfiguracao Configuracao(const char* ibge)
{
    TNFSeConfiguracao c;
    c.Cidade = TNFSeCidades::PorIbge(QString::fromLatin1(ibge));
    c.Cnpj = QStringLiteral("11222333000181");
    c.InscricaoMunicipal = QStringLiteral("1.234.567-8");
    c.Senha = QStringLiteral("senha-do-ws");
    return c;
}

// ----- Maringá's answers (ABRASF 2.01), as its service gives them: the
// message escaped in "return" of the RPC operation's answer (SOAP 1.1).

QByteArray SoapMaringa(const char* operacao, const QByteArray& retorno)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><ns1:"
           + QByteArray(operacao) + "Response xmlns:ns1=\"https://nfse-ws.ecity.maringa.pr.gov.br/v2.01\"><return>"
           + QString::fromUtf8(retorno).toHtmlEscaped().toUtf8() + "</return></ns1:" + QByteArray(operacao)
           + "Response></soap:Body></soap:Envelope>";
}

const QByteArray kCompNfse =
    "<CompNfse><Nfse versao=\"2.01\"><InfNfse Id=\"N45\"><Numero>2026000045</Numero>"
    "<CodigoVerificacao>AB12CD34</CodigoVerificacao><DataEmissao>2026-11-03T10:01:02</DataEmissao><ValoresNfse>"
    "<BaseCalculo>300.00</BaseCalculo><Aliquota>5.00</Aliquota><ValorIss>15.00</ValorIss>"
    "<ValorLiquidoNfse>300.00</ValorLiquidoNfse></ValoresNfse><PrestadorServico><IdentificacaoPrestador><CpfCnpj>"
    "<Cnpj>11222333000181</Cnpj></CpfCnpj></IdentificacaoPrestador><RazaoSocial>EMPRESA TESTE LTDA</RazaoSocial>"
    "<Endereco><Endereco>RUA A</Endereco><CodigoMunicipio>4115200</CodigoMunicipio><Uf>PR</Uf></Endereco>"
    "</PrestadorServico><OrgaoGerador><CodigoMunicipio>4115200</CodigoMunicipio><Uf>PR</Uf></OrgaoGerador>"
    "<DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Competencia>2026-11-03</Competencia><Servico>"
    "<Valores><ValorServicos>300.00</ValorServicos></Valores><IssRetido>2</IssRetido>"
    "<ItemListaServico>0107</ItemListaServico><Discriminacao>CONSULTORIA</Discriminacao>"
    "<CodigoMunicipio>4115200</CodigoMunicipio><ExigibilidadeISS>1</ExigibilidadeISS></Servico><Prestador><CpfCnpj>"
    "<Cnpj>11222333000181</Cnpj></CpfCnpj></Prestador><OptanteSimplesNacional>2</OptanteSimplesNacional>"
    "<IncentivoFiscal>2</IncentivoFiscal></InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse>"
    "</Nfse></CompNfse>";
const QByteArray kMaringaEmitida =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\">"
    "<NumeroLote>7</NumeroLote><DataRecebimento>2026-11-03T10:01:00</DataRecebimento><Protocolo>MGA-000777</Protocolo>"
    "<ListaNfse>" + kCompNfse + "</ListaNfse></EnviarLoteRpsSincronoResposta>";
const QByteArray kMaringaRecusada =
    "<EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><NumeroLote>7</NumeroLote>"
    "<ListaMensagemRetorno><MensagemRetorno><Codigo>E160</Codigo><Mensagem>Inscrição municipal do prestador não confere"
    "</Mensagem><Correcao>Informe a inscrição do cadastro</Correcao></MensagemRetorno></ListaMensagemRetorno>"
    "</EnviarLoteRpsSincronoResposta>";
const QByteArray kMaringaRecusaDoRps =
    "<EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaMensagemRetornoLote>"
    "<MensagemRetorno><IdentificacaoRps><Numero>101</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps>"
    "<Codigo>E10</Codigo><Mensagem>RPS já informado.</Mensagem></MensagemRetorno></ListaMensagemRetornoLote>"
    "</EnviarLoteRpsSincronoResposta>";
const QByteArray kMaringaConsulta =
    "<ConsultarLoteRpsResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Situacao>4</Situacao><ListaNfse>"
    + kCompNfse + "</ListaNfse></ConsultarLoteRpsResposta>";

// ----- Araucária's answers (IPM's layout), as the service gives them: the
// "retorno" document itself.
const QByteArray kAraucariaEmitida =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><retorno><mensagem><codigo>00001 - Sucesso</codigo></mensagem>"
    "<numero_nfse>321</numero_nfse><serie_nfse>1</serie_nfse><data_nfse>03/11/2026</data_nfse>"
    "<hora_nfse>10:01:02</hora_nfse><cod_verificador_autenticidade>9F8E7D6C5B4A</cod_verificador_autenticidade>"
    "<link_nfse>https://araucaria.atende.net/autoatendimento/servicos/nfse</link_nfse></retorno>";
// In the encoding it declares, as the city sends it.
const QByteArray kAraucariaRecusada =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><retorno><mensagem><codigo>00205 - CPF/CNPJ do "
                   "tomador inválido</codigo><codigo>00310 - Item da lista de serviço não permitido</codigo></mensagem>"
                   "</retorno>")
        .toLatin1();

// ===== Maringá

// The batch of the RPS-block reference converted, checked as the city
// checks it once signed, both signatures verified; a changed value breaks them.
TEST(NFSeMaringa, LoteDoLoteTx2AssinadoEConferidoPeloEsquema)
{
    const QByteArray xml = TNFSeConversor::Converte(Dados("tx2/maringa.txt"), TNFSeCidades::fmAbrasf20,
                                                    QStringLiteral("Maringá"));
    EXPECT_EQ(Canonico(xml), Canonico(Le(Dados("xml/maringa.xml"))));
    // Unsigned, the schema refuses it: the provider asks for the lote's signature.
    EXPECT_TRUE(Recusa([&] { TNFSeEsquema::Valida(xml, TNFSeCidades::fmAbrasf20, QStringLiteral("Maringá")); })
                    .startsWith(QStringLiteral("-O XML do lote de Maringá não passou na validação do esquema")));

    const TNFSeServico servico(A1(), Configuracao("4115200"));
    const QByteArray assinado = servico.Assina(xml);
    EXPECT_EQ(Recusa([&] { TNFSeEsquema::Valida(assinado, TNFSeCidades::fmAbrasf20, QStringLiteral("Maringá")); }),
              QString());
    EXPECT_EQ(assinado.count("</Signature>"), 2);
    EXPECT_TRUE(assinado.contains("<Reference URI=\"#R000123\">"));
    EXPECT_TRUE(assinado.contains("<Reference URI=\"#L1\">"));
    QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath("nfse-mga-XXXXXX"));
    EXPECT_EQ(VerificaAssinatura(pasta.path(), assinado, kRpsAssinatura, "rps"), 0);
    EXPECT_EQ(VerificaAssinatura(pasta.path(), assinado, kLoteAssinatura, "lote"), 0);
    QByteArray alterado = assinado;
    alterado.replace("<ValorServicos>400.00</ValorServicos>", "<ValorServicos>4000.00</ValorServicos>");
    ASSERT_NE(alterado, assinado);
    EXPECT_NE(VerificaAssinatura(pasta.path(), alterado, kRpsAssinatura, "rps-alterado", false), 0);
    EXPECT_NE(VerificaAssinatura(pasta.path(), alterado, kLoteAssinatura, "lote-alterado", false), 0);
}

TEST(NFSeMaringa, LoteRecusaOQueOModeloNaoToma)
{
    const QByteArray modelo = Le(Dados("tx2/maringa.txt"));
    ASSERT_FALSE(modelo.isEmpty());
    QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath("nfse-mga-XXXXXX"));
    struct {
        const char* de;
        const char* para;
        const char* recusa;
    } casos[] = {
        {"ExigibilidadeISS=1", "ExigibilidadeISS=1\r\nCodigoObra=12",
         "-A chave \"CODIGOOBRA\" do lote não é conhecida no padrão de Maringá."},
        {"CpfCnpjTomador=12.345.678/0001-95", "CpfCnpjTomador=123.456.789-0",
         "-O CPF/CNPJ \"123.456.789-0\" de CpfCnpjTomador no lote de Maringá não tem 11 nem 14 dígitos."},
        {"NumeroRps=000123", "NumeroRps=A-123", "-O valor \"A-123\" de NumeroRps no lote de Maringá não é um número."},
        {"Competencia=2026-11-03", "Competencia=03/11/2026",
         "-A data \"03/11/2026\" de Competencia no lote de Maringá não é uma data."},
        {"ValorPis=0.00", "ValorPis=0.00\r\nValorPis=1.00", "-A chave \"ValorPis\" aparece duas vezes no lote de Maringá."},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.de);
        QByteArray texto = modelo;
        ASSERT_TRUE(texto.contains(c.de));
        texto.replace(c.de, c.para);
        const QString caminho = pasta.filePath(QStringLiteral("lote%1.txs").arg(++n));
        Grava(caminho, texto);
        EXPECT_EQ(Recusa([&] { TNFSeConversor::Converte(caminho, TNFSeCidades::fmAbrasf20, QStringLiteral("Maringá")); }),
                  QString::fromUtf8(c.recusa));
    }
    // A taker identified by CPF goes as Cpf; a special regime as its code.
    QByteArray texto = modelo;
    texto.replace("CpfCnpjTomador=12.345.678/0001-95", "CpfCnpjTomador=123.456.789-09")
        .replace("RegimeEspecialTributacao=0", "RegimeEspecialTributacao=6");
    const QString caminho = pasta.filePath(QStringLiteral("cpf.txs"));
    Grava(caminho, texto);
    const QByteArray xml = TNFSeConversor::Converte(caminho, TNFSeCidades::fmAbrasf20, QStringLiteral("Maringá"));
    EXPECT_TRUE(xml.contains("<IdentificacaoTomador><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<RegimeEspecialTributacao>6</RegimeEspecialTributacao>"));
}

TEST(NFSeMaringa, RespostasDaCidadeLidasEConferidasPeloEsquema)
{
    for (const QByteArray& resposta : {kMaringaEmitida, kMaringaRecusada, kMaringaRecusaDoRps, kMaringaConsulta}) {
        EXPECT_EQ(Recusa([&] { TNFSeEsquema::Valida(resposta, TNFSeCidades::fmAbrasf20, QStringLiteral("Maringá")); }),
                  QString())
            << resposta.left(80).constData();
    }
    struct {
        const char* nome;
        QByteArray resposta;
        TNFSeResposta::TSituacao situacao;
        const char* protocolo;
        const char* mensagem;
        int notas;
    } casos[] = {
        {"emitida", SoapMaringa("EnviarLoteRpsSincrono", kMaringaEmitida), TNFSeResposta::srEmitida, "MGA-000777", "", 1},
        {"recusada", SoapMaringa("EnviarLoteRpsSincrono", kMaringaRecusada), TNFSeResposta::srRecusada, "",
         "E160-Inscrição municipal do prestador não confere (Informe a inscrição do cadastro)", 0},
        {"RPS recusado", SoapMaringa("EnviarLoteRpsSincrono", kMaringaRecusaDoRps), TNFSeResposta::srRecusada, "",
         "E10-RPS já informado.", 0},
        {"consulta", SoapMaringa("ConsultarLoteRps", kMaringaConsulta), TNFSeResposta::srEmitida, "", "", 1},
        {"falha SOAP", "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
                       "<faultcode>soap:Server</faultcode><faultstring>Assinatura inválida</faultstring></soap:Fault>"
                       "</soap:Body></soap:Envelope>",
         TNFSeResposta::srRecusada, "", "SOAP-Assinatura inválida", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const TNFSeResposta r = TNFSeResposta::Le(c.resposta);
        EXPECT_EQ(r.Situacao, c.situacao);
        EXPECT_EQ(r.Protocolo, QString::fromUtf8(c.protocolo));
        EXPECT_EQ(r.Mensagem(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.Notas.size(), c.notas);
    }
    const TNFSeResposta emitida = TNFSeResposta::Le(SoapMaringa("EnviarLoteRpsSincrono", kMaringaEmitida));
    ASSERT_EQ(emitida.Notas.size(), 1);
    EXPECT_EQ(emitida.Notas[0].Numero, "2026000045");
    EXPECT_EQ(emitida.Notas[0].CodigoVerificacao, "AB12CD34");
    EXPECT_EQ(emitida.Notas[0].Competencia, "2026-11-03");
    EXPECT_TRUE(emitida.Notas[0].Xml.startsWith("<CompNfse")) << emitida.Notas[0].Xml.constData();
}

// The lote query of ABRASF 2.01: the provider's CPF/CNPJ and the protocol.
TEST(NFSeMaringa, ConsultaDeLoteConferidaPeloEsquema)
{
    const QByteArray pedido =
        TNFSeAbrasf201Lote::PedidoConsultaLote(QStringLiteral("11.222.333/0001-81"), QStringLiteral("12345"),
                                               QStringLiteral(" MGA-000777 "));
    EXPECT_EQ(Canonico(pedido),
              Canonico("<ConsultarLoteRpsEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Prestador><CpfCnpj>"
                       "<Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal></Prestador>"
                       "<Protocolo>MGA-000777</Protocolo></ConsultarLoteRpsEnvio>"));
    EXPECT_EQ(Recusa([&] { TNFSeEsquema::Valida(pedido, TNFSeCidades::fmAbrasf20, QStringLiteral("Maringá")); }),
              QString());
}

// ===== Araucária

TEST(NFSeAraucaria, NotaDoLoteTx2AssinadaSemEsquemaPublicado)
{
    const QByteArray xml = TNFSeConversor::Converte(Dados("tx2/araucaria.txt"), TNFSeCidades::fmAraucaria,
                                                    QStringLiteral("Araucária"));
    EXPECT_EQ(Canonico(xml), Canonico(Le(Dados("xml/araucaria.xml"))));
    // The provider publishes no schema for this layout: nothing is pretended.
    EXPECT_FALSE(TNFSeEsquema::PossuiEsquema(TNFSeCidades::fmAraucaria));
    // In homologation the note carries the layout's test marker, first.
    const QByteArray teste = TNFSeConversor::Converte(Dados("tx2/araucaria.txt"), TNFSeCidades::fmAraucaria,
                                                      QStringLiteral("Araucária"), true, true);
    EXPECT_EQ(Canonico(teste), Canonico(QByteArray(xml).replace("<nfse>", "<nfse><nfse_teste>1</nfse_teste>")));

    const TNFSeServico servico(A1(), Configuracao("4101804"));
    const QByteArray assinado = servico.Assina(xml);
    EXPECT_EQ(assinado.count("</Signature>"), 1);
    EXPECT_TRUE(assinado.contains("<Reference URI=\"\">"));
    QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath("nfse-arc-XXXXXX"));
    EXPECT_EQ(VerificaAssinatura(pasta.path(), assinado, kLoteAssinatura, "nota"), 0);
    QByteArray alterado = assinado;
    alterado.replace("<valor_total>400,00</valor_total>", "<valor_total>4.000,00</valor_total>");
    ASSERT_NE(alterado, assinado);
    EXPECT_NE(VerificaAssinatura(pasta.path(), alterado, kLoteAssinatura, "nota-alterada", false), 0);

    // A key the layout does not know, a taker document of the wrong size.
    const QByteArray modelo = Le(Dados("tx2/araucaria.txt"));
    struct {
        const char* de;
        const char* para;
        const char* recusa;
    } casos[] = {
        {"valor_issrf=0,00", "valor_issrf=0,00\r\nvalor_iss=5,00",
         "-A chave \"VALOR_ISS\" do lote não é conhecida no padrão de Araucária."},
        {"cpfcnpj_tomador=12.345.678/0001-95", "cpfcnpj_tomador=1234",
         "-O CPF/CNPJ \"1234\" de cpfcnpj_tomador no lote de Araucária não tem 11 nem 14 dígitos."},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.de);
        QByteArray texto = modelo;
        ASSERT_TRUE(texto.contains(c.de));
        texto.replace(c.de, c.para);
        const QString caminho = pasta.filePath(QStringLiteral("nota%1.txs").arg(++n));
        Grava(caminho, texto);
        EXPECT_EQ(
            Recusa([&] { TNFSeConversor::Converte(caminho, TNFSeCidades::fmAraucaria, QStringLiteral("Araucária")); }),
            QString::fromUtf8(c.recusa));
    }
}

TEST(NFSeAraucaria, RespostasDaCidadeLidas)
{
    const TNFSeResposta emitida = TNFSeResposta::Le(kAraucariaEmitida);
    EXPECT_EQ(emitida.Situacao, TNFSeResposta::srEmitida);
    EXPECT_TRUE(emitida.Mensagens.isEmpty());
    ASSERT_EQ(emitida.Notas.size(), 1);
    EXPECT_EQ(emitida.Notas[0].Numero, "321");
    EXPECT_EQ(emitida.Notas[0].CodigoVerificacao, "9F8E7D6C5B4A");
    EXPECT_EQ(TNFSeRetorno::LeData(emitida.Notas[0].DataEmissao), QDate(2026, 11, 3));
    EXPECT_TRUE(emitida.Notas[0].Xml.startsWith("<retorno>"));

    const TNFSeResposta recusada = TNFSeResposta::Le(kAraucariaRecusada);
    EXPECT_EQ(recusada.Situacao, TNFSeResposta::srRecusada);
    EXPECT_TRUE(recusada.Notas.isEmpty());
    EXPECT_EQ(recusada.Mensagem(),
              "00205 - CPF/CNPJ do tomador inválido; 00310 - Item da lista de serviço não permitido");
    // A number beside an error is not an issued note.
    const TNFSeResposta ambigua =
        TNFSeResposta::Le("<retorno><mensagem><codigo>00099 - Erro</codigo></mensagem><numero_nfse>5</numero_nfse></retorno>");
    EXPECT_EQ(ambigua.Situacao, TNFSeResposta::srRecusada);
    EXPECT_EQ(TNFSeResposta::Le("<retorno/>").Mensagem(), "A prefeitura não emitiu a nota e não informou o motivo.");
}

// ===== the addresses shipped

TEST(NFSeMaringaAraucaria, EnderecosDoArquivoDoPrograma)
{
    TNFSeConfiguracao configuracao = Configuracao("4115200");
    for (const bool homologacao : {true, false}) {
        configuracao.Homologacao = homologacao;
        const TNFSeServico servico(A1(), configuracao);
        const QString base = homologacao ? QStringLiteral("https://nfse-ws.hom-ecity.maringa.pr.gov.br")
                                         : QStringLiteral("https://nfse-ws.ecity.maringa.pr.gov.br");
        const TNFSeServico::TEndereco envio = servico.Endereco();
        EXPECT_EQ(envio.Url, base + "/MaringaNfse.asmx");
        EXPECT_EQ(envio.Soap, "1.1");
        EXPECT_EQ(envio.Estilo, "rpc");
        EXPECT_EQ(envio.Operacao, "EnviarLoteRpsSincrono");
        EXPECT_EQ(envio.Namespace, base + "/v2.01");
        EXPECT_EQ(envio.Acao, base + "/v2.01#EnviarLoteRpsSincrono");
        EXPECT_EQ(envio.Parametro, "xml");
        const TNFSeServico::TEndereco consulta = servico.Endereco(true);
        EXPECT_EQ(consulta.Url, base + "/MaringaNfse.asmx");
        EXPECT_EQ(consulta.Operacao, "ConsultarLoteRps");
        EXPECT_EQ(consulta.Acao, base + "/v2.01#ConsultarLoteRps");
        EXPECT_EQ(consulta.Parametro, "xml");
        EXPECT_EQ(consulta.Estilo, "rpc");
    }
    // Araucária: no public source confirms an address for its note.
    configuracao = Configuracao("4101804");
    for (const bool homologacao : {true, false}) {
        configuracao.Homologacao = homologacao;
        const TNFSeServico servico(A1(), configuracao);
        EXPECT_EQ(Recusa([&] { servico.Endereco(); }),
                  QStringLiteral("-Não há endereço do serviço de NFS-e de Araucária no ambiente de %1.")
                      .arg(homologacao ? QStringLiteral("homologação") : QStringLiteral("produção")));
    }
}

// ===== the road at the loopback city, with note 000101 of the RPS fixture

class MaringaAraucariaRoteiroTest : public NfseTest {
protected:
    MaringaAraucariaRoteiroTest()
        : m_xdgAntigo(qgetenv("XDG_DATA_HOME")), m_servidor(TCertificadoTeste::Instancia().CaPem())
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.path()));
        m_banco.Execute({
            "Update AllEmpresas Set Cnpj = '11.222.333/0001-81', Cnae = '6201500', OptanteSimples = '0', "
            "CodigoAtividadePrefeitura = '0107' Where Pk_Empresas = 1",
            "Update AllMunicipio Set AliqIss = 5 Where Pk_Municipio = 1",
            "Update AllEndCliFor Set Fk_Pais = 1058",
            "Insert Into AllContatoCliFor (Pk_ContatoCliFor, Fk_CliFor, Fone) Values (1, 100, '(11) 3333-4444')",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        InsereNota({1, "000101", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV1", 2, 150, "Consultoria", 0, 15}}});

        const QString ini = m_pasta.filePath("nfseServidores.ini");
        QFile arquivo(ini);
        arquivo.open(QIODevice::WriteOnly);
        arquivo.write("[4115200-Producao]\nEnvio=" + m_servidor.Url("maringa/MaringaNfse.asmx").toUtf8()
                      + "\nSoap=1.1\nEstilo=rpc\nAcao=https://nfse-ws.ecity.maringa.pr.gov.br/v2.01#EnviarLoteRpsSincrono\n"
                        "Operacao=EnviarLoteRpsSincrono\nNamespace=https://nfse-ws.ecity.maringa.pr.gov.br/v2.01\n"
                        "Parametro=xml\nConsulta="
                      + m_servidor.Url("maringa/MaringaNfse.asmx").toUtf8()
                      + "\nAcaoConsulta=https://nfse-ws.ecity.maringa.pr.gov.br/v2.01#ConsultarLoteRps\n"
                        "OperacaoConsulta=ConsultarLoteRps\n\n"
                        "[4101804-Producao]\nEnvio="
                      + m_servidor.Url("araucaria/nfse").toUtf8() + "\nSoap=multipart\nParametro=f1\n\n"
                      + "[4101804-Homologacao]\nEnvio=" + m_servidor.Url("araucaria/nfse").toUtf8()
                      + "\nSoap=multipart\nParametro=f1\n");
        arquivo.close();
        m_configuracao.Homologacao = false;
        m_configuracao.Cnpj = QStringLiteral("11222333000181");
        m_configuracao.InscricaoMunicipal = QStringLiteral("1.234.567-8");
        m_configuracao.Senha = QStringLiteral("s3nh@-do-ws");
        m_configuracao.ArquivoCa = m_servidor.CaConfiavel();
        m_configuracao.ArquivoServidores = ini;
        m_configuracao.PastaLog = m_pasta.filePath("NFSe/Log");
        m_configuracao.SegundosTotal = 20;
    }

    ~MaringaAraucariaRoteiroTest() override { qputenv("XDG_DATA_HOME", m_xdgAntigo); }

    TNFSeEnvio::TResultado Envia(const char* ibge)
    {
        m_configuracao.Cidade = TNFSeCidades::PorIbge(QString::fromLatin1(ibge));
        TNFSeServico servico(A1(), m_configuracao);
        TNFSeEnvio envio(servico, [this](const QString& l) { m_memo << l; });
        return envio.EnviaNota(1, QStringLiteral("000101"));
    }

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

    QString XmlDaNota()
    {
        return kxsql::Text(
            kxsql::Select(m_banco.Connection(), "SELECT XMLNFE FROM NOTA WHERE PK_PEDIDONOTA = 1").value(0).value(0));
    }

    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("nfse-mga-XXXXXX")};
    QByteArray m_xdgAntigo;
    kovateste::TSoapServidorTeste m_servidor;
    TNFSeConfiguracao m_configuracao;
    QStringList m_memo;
};

TEST_F(MaringaAraucariaRoteiroTest, MaringaEnviaSincronoGuardaANotaEConsultaOLote)
{
    const QString acao = QStringLiteral("v2.01#EnviarLoteRpsSincrono");
    m_servidor.RespondeBruto(acao, SoapMaringa("EnviarLoteRpsSincrono", kMaringaEmitida));
    EXPECT_EQ(Envia("4115200"), TNFSeEnvio::erEmitida);
    EXPECT_EQ(Guardado(), (QStringList{"MGA-000777", "2026000045", "AB12CD34"}));
    EXPECT_TRUE(m_memo.contains("NFS-e: 2026000045, Emitida."));
    EXPECT_TRUE(XmlDaNota().startsWith("<CompNfse")) << XmlDaNota().toStdString();

    // The message as it left: the RPC operation, its unqualified parameter,
    // the lote escaped in it, valid once signed, both signatures verified.
    const QByteArray pedido = m_servidor.UltimoPedido(acao);
    EXPECT_TRUE(pedido.contains("<soap:Body><ws:EnviarLoteRpsSincrono xmlns:ws=\"https://nfse-ws.ecity.maringa.pr.gov.br/"
                                "v2.01\"><xml>&lt;EnviarLoteRpsSincronoEnvio"))
        << pedido.left(400).constData();
    const qsizetype inicio = pedido.indexOf("<xml>") + 5;
    const QByteArray lote = Desescapa(pedido.mid(inicio, pedido.indexOf("</xml>") - inicio));
    EXPECT_EQ(Recusa([&] { TNFSeEsquema::Valida(lote, TNFSeCidades::fmAbrasf20, QStringLiteral("Maringá")); }), QString());
    EXPECT_TRUE(lote.contains("<Numero>000101</Numero><Serie>A</Serie>")) << lote.constData();
    EXPECT_TRUE(lote.contains("<Telefone>1133334444</Telefone>"));
    EXPECT_EQ(VerificaAssinatura(m_pasta.path(), lote, kRpsAssinatura, "enviado-rps"), 0);
    EXPECT_EQ(VerificaAssinatura(m_pasta.path(), lote, kLoteAssinatura, "enviado-lote"), 0);

    // The lote query of the return screen, by the protocol, read as Maringá's.
    const QString consulta = QStringLiteral("v2.01#ConsultarLoteRps");
    m_servidor.RespondeBruto(consulta, SoapMaringa("ConsultarLoteRps", kMaringaConsulta));
    m_banco.Execute({"Update NotaEletronica Set NumeroNfe = Null, CodVerificacao = Null"});
    const auto linha = kxsql::Select(m_banco.Connection(), "SELECT PK_NOTAELETRONICA FROM NOTAELETRONICA");
    TNFSeRetorno::TLinha l;
    l.PedidoNota = 1;
    l.Numero = QStringLiteral("000101");
    l.DataEmissao = QDate(2026, 11, 3);
    l.PkNotaEletronica = kxsql::Key(linha.value(0).value(0));
    l.Protocolo = QStringLiteral("MGA-000777");
    QStringList memo;
    TNFSeRetorno retorno(
        4115200, [&memo](const QString& t) { memo << t; }, [&memo](const QString& t) { memo << t; },
        [&memo](const QString& t) { memo << t; });
    m_configuracao.Cidade = TNFSeCidades::PorIbge(QStringLiteral("4115200"));
    const TNFSeServico servico(A1(), m_configuracao);
    EXPECT_EQ(retorno.Consulta(servico, l), TNFSeRetorno::rrEmitida);
    EXPECT_EQ(Guardado(), (QStringList{"MGA-000777", "2026000045", "AB12CD34"}));
    EXPECT_TRUE(memo.contains("NFS-e Número: 2026000045")) << memo.join('\n').toStdString();
    QByteArray pedidoConsulta = m_servidor.UltimoPedido(consulta);
    const qsizetype ic = pedidoConsulta.indexOf("<xml>") + 5;
    pedidoConsulta = Desescapa(pedidoConsulta.mid(ic, pedidoConsulta.indexOf("</xml>") - ic));
    EXPECT_TRUE(pedidoConsulta.contains("<Protocolo>MGA-000777</Protocolo>")) << pedidoConsulta.constData();
    EXPECT_EQ(
        Recusa([&] { TNFSeEsquema::Valida(pedidoConsulta, TNFSeCidades::fmAbrasf20, QStringLiteral("Maringá")); }),
        QString());
}

TEST_F(MaringaAraucariaRoteiroTest, MaringaRecusadoNadaGuarda)
{
    m_servidor.RespondeBruto(QStringLiteral("v2.01#EnviarLoteRpsSincrono"),
                             SoapMaringa("EnviarLoteRpsSincrono", kMaringaRecusada));
    EXPECT_EQ(Envia("4115200"), TNFSeEnvio::erRecusada);
    EXPECT_TRUE(Guardado().isEmpty());
    EXPECT_EQ(m_memo.last(), "Motivo: E160-Inscrição municipal do prestador não confere (Informe a inscrição do cadastro)");
    // The note stays free: a second send goes out again.
    m_servidor.RespondeBruto(QStringLiteral("v2.01#EnviarLoteRpsSincrono"),
                             SoapMaringa("EnviarLoteRpsSincrono", kMaringaEmitida));
    EXPECT_EQ(Envia("4115200"), TNFSeEnvio::erEmitida);
    EXPECT_EQ(m_servidor.Pedidos(QStringLiteral("v2.01#EnviarLoteRpsSincrono")), 2);
}

TEST_F(MaringaAraucariaRoteiroTest, AraucariaEnviaComOLoginEGuardaANota)
{
    m_servidor.RespondeBruto(QStringLiteral("nfse"), kAraucariaEmitida, "text/xml; charset=ISO-8859-1");
    EXPECT_EQ(Envia("4101804"), TNFSeEnvio::erEmitida);
    // No protocol in the answer: the note's number stands for it.
    EXPECT_EQ(Guardado(), (QStringList{"321", "321", "9F8E7D6C5B4A"}));
    EXPECT_TRUE(m_memo.contains("NFS-e: 321, Emitida."));
    EXPECT_TRUE(XmlDaNota().startsWith("<retorno>")) << XmlDaNota().toStdString();

    // The login as basic authentication; the note as the form's file f1, signed.
    const QByteArray cabecalho = m_servidor.UltimoCabecalho(QStringLiteral("nfse"));
    EXPECT_TRUE(cabecalho.contains("Authorization: Basic " + QByteArray("11222333000181:s3nh@-do-ws").toBase64()))
        << cabecalho.constData();
    EXPECT_TRUE(cabecalho.contains("Content-Type: multipart/form-data; boundary=")) << cabecalho.constData();
    const QByteArray corpo = m_servidor.UltimoPedido(QStringLiteral("nfse"));
    EXPECT_TRUE(corpo.contains("Content-Disposition: form-data; name=\"f1\"; filename=\"nfse.xml\"")) << corpo.constData();
    const qsizetype inicio = corpo.indexOf("<?xml");
    const qsizetype fim = corpo.indexOf("</nfse>");
    ASSERT_TRUE(inicio > 0 && fim > inicio) << corpo.constData();
    const QByteArray nota = corpo.mid(inicio, fim + 7 - inicio);
    EXPECT_TRUE(nota.contains("<cpfcnpj>12345678000195</cpfcnpj>")) << nota.constData();
    EXPECT_TRUE(nota.contains("<fone_comercial>1133334444</fone_comercial>"));
    EXPECT_EQ(VerificaAssinatura(m_pasta.path(), nota, kLoteAssinatura, "enviada"), 0);

    // In homologation the same address takes the note marked as a test.
    m_banco.Execute({"Delete From NotaEletronica"});
    m_configuracao.Homologacao = true;
    EXPECT_EQ(Envia("4101804"), TNFSeEnvio::erEmitida);
    EXPECT_TRUE(m_servidor.UltimoPedido(QStringLiteral("nfse")).contains("<nfse><nfse_teste>1</nfse_teste><nf>"));
    EXPECT_FALSE(nota.contains("nfse_teste")) << "production sends no marker";
    m_configuracao.Homologacao = false;

    // Its answer comes with the sending: there is no lote to query.
    m_configuracao.Cidade = TNFSeCidades::PorIbge(QStringLiteral("4101804"));
    const TNFSeServico servico(A1(), m_configuracao);
    EXPECT_EQ(Recusa([&] { servico.ConsultaLote(QStringLiteral("321")); }),
              "-A NFS-e de Araucária volta no próprio envio: não há lote a consultar.");
}

TEST_F(MaringaAraucariaRoteiroTest, AraucariaRecusadaNadaGuardaSemEnderecoNadaEnvia)
{
    m_servidor.RespondeBruto(QStringLiteral("nfse"), kAraucariaRecusada);
    EXPECT_EQ(Envia("4101804"), TNFSeEnvio::erRecusada);
    EXPECT_TRUE(Guardado().isEmpty());
    EXPECT_EQ(m_memo.last(), "Motivo: 00205 - CPF/CNPJ do tomador inválido; 00310 - Item da lista de serviço não permitido");

    // With the program's own address file Araucária has no address: refused
    // by name, nothing leaves, nothing is stored.
    const int pedidos = m_servidor.TotalPedidos();
    m_configuracao.ArquivoServidores.clear();
    EXPECT_EQ(Recusa([this] { Envia("4101804"); }), "-Não há endereço do serviço de NFS-e de Araucária no ambiente de produção.");
    EXPECT_EQ(m_servidor.TotalPedidos(), pedidos);
    EXPECT_TRUE(Guardado().isEmpty());
}

} // namespace

// Sending service notes to the city: the answers read, each note's send as
// one transaction (protocol, issued note, refusal), the signatures the city
// checks, and the refusals before anything leaves.
#include "nfse_fixture.h"

#include "../nfe/certificadoteste.h"

#include "nfsecidades.h"
#include "nfseenvio.h"
#include "nfseresposta.h"
#include "nfseservico.h"
#include "nfewebservice.h"

#include "certificadoa1.h"
#include "chavesegredosteste.h"
#include "codifica.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "soapservidorteste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

using nfeteste::TCertificadoTeste;
using nfseteste::NfseTest;

TCertificadoA1& A1()
{
    static TCertificadoA1 certificado;
    if (!certificado.Carregado())
        certificado.CarregaArquivo(TCertificadoTeste::Instancia().Pfx(), TCertificadoTeste::Senha);
    return certificado;
}

// ABRASF 1.00 answers, as the cities give them inside a SOAP 1.1 result.
QByteArray Soap11(const QByteArray& resultado)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><RecepcionarLoteRpsResponse "
           "xmlns=\"http://www.abrasf.org.br/nfse\"><RecepcionarLoteRpsResult>"
           + QString::fromUtf8(resultado).toHtmlEscaped().toUtf8()
           + "</RecepcionarLoteRpsResult></RecepcionarLoteRpsResponse></soap:Body></soap:Envelope>";
}

const QByteArray kAceito = "<EnviarLoteRpsResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><NumeroLote>1</NumeroLote>"
                           "<DataRecebimento>2026-11-03T10:00:00</DataRecebimento><Protocolo>PRT-2026-000777</Protocolo>"
                           "</EnviarLoteRpsResposta>";
const QByteArray kRecusado =
    "<EnviarLoteRpsResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaMensagemRetorno><MensagemRetorno>"
    "<Codigo>E160</Codigo><Mensagem>Inscrição municipal do prestador não confere</Mensagem>"
    "<Correcao>Informe a inscrição cadastrada</Correcao></MensagemRetorno><MensagemRetorno><Codigo>E10</Codigo>"
    "<Mensagem>RPS já informado</Mensagem></MensagemRetorno></ListaMensagemRetorno></EnviarLoteRpsResposta>";
const QByteArray kEmitida =
    "<EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><NumeroLote>1</NumeroLote>"
    "<ListaNfse><CompNfse><Nfse versao=\"2.02\"><InfNfse Id=\"N1\"><Numero>2026000045</Numero>"
    "<CodigoVerificacao>AB12CD34</CodigoVerificacao><DataEmissao>2026-11-03T10:01:02</DataEmissao>"
    "<DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>101</Numero>"
    "</IdentificacaoRps></Rps><Competencia>2026-11-01</Competencia></InfDeclaracaoPrestacaoServico>"
    "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse></ListaNfse></EnviarLoteRpsSincronoResposta>";
const QByteArray kSemNota = "<EnviarLoteRpsSincronoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\">"
                            "<NumeroLote>1</NumeroLote><ListaNfse/></EnviarLoteRpsSincronoResposta>";

TEST(NFSeResposta, LeituraDasRespostas)
{
    struct {
        const char* nome;
        QByteArray resposta;
        TNFSeResposta::TSituacao situacao;
        const char* protocolo;
        const char* mensagem;
        const char* numero;
    } casos[] = {
        {"aceito, escapado em SOAP 1.1", Soap11(kAceito), TNFSeResposta::srAceita, "PRT-2026-000777", "", ""},
        {"aceito, sem envelope", kAceito, TNFSeResposta::srAceita, "PRT-2026-000777", "", ""},
        {"recusado", Soap11(kRecusado), TNFSeResposta::srRecusada, "",
         "E160-Inscrição municipal do prestador não confere (Informe a inscrição cadastrada); E10-RPS já informado", ""},
        {"emitida em SOAP 1.2, como XML", "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body>"
                                          "<r xmlns=\"urn:x\">" + kEmitida + "</r></s:Body></s:Envelope>",
         TNFSeResposta::srEmitida, "", "", "2026000045"},
        {"síncrono sem nota", kSemNota, TNFSeResposta::srRecusada, "", "", ""},
        {"em processamento", "<ConsultarSituacaoLoteRpsResposta><NumeroLote>1</NumeroLote><Situacao>2</Situacao>"
                             "</ConsultarSituacaoLoteRpsResposta>",
         TNFSeResposta::srEmProcessamento, "", "", ""},
        {"falha SOAP", "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
                       "<faultcode>soap:Server</faultcode><faultstring>Serviço indisponível</faultstring></soap:Fault>"
                       "</soap:Body></soap:Envelope>",
         TNFSeResposta::srRecusada, "", "SOAP-Serviço indisponível", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const TNFSeResposta r = TNFSeResposta::Le(c.resposta);
        EXPECT_EQ(r.Situacao, c.situacao);
        EXPECT_EQ(r.Protocolo, QString::fromUtf8(c.protocolo));
        EXPECT_EQ(r.Mensagem(), QString::fromUtf8(c.mensagem));
        const TNFSeResposta::TNota* nota = r.PrimeiraNotaNumerada();
        EXPECT_EQ(nota ? nota->Numero : QString(), QString::fromUtf8(c.numero));
    }
    const TNFSeResposta emitida = TNFSeResposta::Le(kEmitida);
    ASSERT_EQ(emitida.Notas.size(), 1);
    EXPECT_EQ(emitida.Notas[0].CodigoVerificacao, "AB12CD34");
    EXPECT_EQ(emitida.Notas[0].DataEmissao, "2026-11-03T10:01:02");
    EXPECT_TRUE(emitida.Notas[0].Xml.startsWith("<CompNfse")) << emitida.Notas[0].Xml.constData();

    for (const QByteArray& vazia : {QByteArray(), QByteArray("  \r\n")}) {
        try {
            TNFSeResposta::Le(vazia);
            ADD_FAILURE() << "no error";
        } catch (const EKxError& e) {
            EXPECT_EQ(e.Message(), "XML de retorno vazio.");
        }
    }
    EXPECT_THROW(TNFSeResposta::Le("-1;C:\\log\\resposta.xml"), EKxError);
}

// Duque de Caxias' test city reached at the loopback server, with its note
// 000101 of the RPS fixture.
class EnvioNFSeTest : public NfseTest {
protected:
    explicit EnvioNFSeTest(bool outraCa = false)
        : m_xdgAntigo(qgetenv("XDG_DATA_HOME")), m_servidor(TCertificadoTeste::Instancia().CaPem(), outraCa)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.path()));
        m_banco.Execute({
            "Update AllEmpresas Set Cnpj = '11.222.333/0001-81', Cnae = '6201500', OptanteSimples = '0', "
            "CodigoAtividadePrefeitura = '0107' Where Pk_Empresas = 1",
            "Update AllMunicipio Set AliqIss = 5 Where Pk_Municipio = 1",
            "Update AllEndCliFor Set Fk_Pais = 1058",
            "Insert Into FatMacro (Pk_Macro, LocalPrestacao) Values (1, 2)",
            "Insert Into LfCodigoServico (Pk_CodigoServico, Descricao, CodTribMunicipio) "
            "Values ('02917', 'Consultoria', '620150001')",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        InsereNota({1, "000101", "A", 100, 2, 15, "2026-11-03", 1, {{11, "SRV1", 2, 150, "Consultoria", 9.75, 15}}});
        m_banco.Execute({"Update ItemPedidoNota Set Fk_Macro = 1, DescricaoRed = 'Consultoria'"});

        const QString ini = m_pasta.filePath("nfseServidores.ini");
        QFile arquivo(ini);
        arquivo.open(QIODevice::WriteOnly);
        arquivo.write("[3301702-Homologacao]\nEnvio=" + m_servidor.Url("nfse/envio").toUtf8()
                      + "\nSoap=1.1\nAcao=http://www.abrasf.org.br/nfse/RecepcionarLoteRps\n"
                        "Operacao=RecepcionarLoteRps\nNamespace=http://www.abrasf.org.br/nfse\nParametro=xmlEnvio\n");
        arquivo.close();
        m_configuracao.Cidade = TNFSeCidades::PorIbge(QStringLiteral("3301702"));
        m_configuracao.Homologacao = true;
        m_configuracao.Cnpj = QStringLiteral("11222333000181");
        m_configuracao.InscricaoMunicipal = QStringLiteral("1.234.567-8");
        m_configuracao.ArquivoCa = m_servidor.CaConfiavel();
        m_configuracao.ArquivoServidores = ini;
        m_configuracao.PastaLog = m_pasta.filePath("NFSe/Log");
        m_configuracao.SegundosTotal = 20;
    }
    ~EnvioNFSeTest() override { qputenv("XDG_DATA_HOME", m_xdgAntigo); }

    TNFSeEnvio::TResultado Envia(int nota = 1, const QString& numero = QStringLiteral("000101"))
    {
        TNFSeServico servico(A1(), m_configuracao);
        TNFSeEnvio envio(servico, [this](const QString& l) { m_memo << l; });
        return envio.EnviaNota(nota, numero);
    }

    // The note's stored answer, as texts; empty when nothing is stored.
    QStringList Guardado(int nota = 1)
    {
        const auto linhas = kxsql::Select(
            m_banco.Connection(),
            "SELECT PROTOCOLOLOTE, NUMERONFE, CODVERIFICACAO, FK_COOPERADOR_ENVIO, VLRISSLIDO, VLRCREDITO "
            "FROM NOTAELETRONICA WHERE FK_PEDIDONOTA = :N",
            {{"N", nota}});
        QStringList textos;
        for (const QVariant& v : linhas.value(0)) {
            if (v.isNull())
                textos << QStringLiteral("null");
            else if (v.typeId() == QMetaType::QString)
                textos << v.toString().trimmed();
            else
                textos << QString::number(v.toDouble(), 'g', 15);
        }
        return textos;
    }

    // The lote as the city received it, out of its escaped parameter.
    QByteArray LoteRecebido() const
    {
        QByteArray pedido = m_servidor.UltimoPedido(QStringLiteral("RecepcionarLoteRps"));
        const qsizetype inicio = pedido.indexOf("<xmlEnvio>");
        const qsizetype fim = pedido.indexOf("</xmlEnvio>");
        if (inicio < 0 || fim < inicio)
            return {};
        QByteArray lote = pedido.mid(inicio + 10, fim - inicio - 10);
        lote.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        return lote;
    }

    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("nfse-envio-XXXXXX")};
    QByteArray m_xdgAntigo;
    kovateste::TSoapServidorTeste m_servidor;
    TNFSeConfiguracao m_configuracao;
    QStringList m_memo;
};

// xmlsec1 checks one signature of the lote against the test CA.
void AssinaturaConfere(const QString& pasta, const QByteArray& xml, const char* caminho, const char* nome)
{
    const QString arquivo = pasta + "/assinado-" + nome + ".xml";
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    QString saida;
    const int codigo = TCertificadoTeste::Executa(
        "xmlsec1", {"--verify", "--trusted-pem", TCertificadoTeste::Instancia().CaPem(), "--id-attr:Id",
                    "http://www.abrasf.org.br/nfse.xsd:InfRps", "--id-attr:Id", "http://www.abrasf.org.br/nfse.xsd:LoteRps",
                    "--node-xpath", caminho, arquivo},
        &saida);
    EXPECT_EQ(codigo, 0) << nome << ": " << saida.toStdString();
}

TEST_F(EnvioNFSeTest, LoteAceitoGuardaProtocoloEAsAssinaturasConferem)
{
    m_servidor.RespondeBruto(QStringLiteral("RecepcionarLoteRps"), Soap11(kAceito));
    EXPECT_EQ(Envia(), TNFSeEnvio::erProtocolo);
    EXPECT_EQ(Guardado(), (QStringList{"PRT-2026-000777", "null", "null", "1", "0", "0"}));
    EXPECT_EQ(m_memo.mid(1), (QStringList{"Gerando XML para a Nota/Rps Núm: 000101", "Assinando XML...",
                                          "Enviando XML para a Prefeitura...", "Salvando Protocolo...",
                                          "Protocolo NFS-e: PRT-2026-000777", "Concluido."}));
    EXPECT_EQ(m_memo.value(0), QString(77, '-'));
    EXPECT_TRUE(m_servidor.UltimoCliente().contains("EMPRESA TESTE LTDA")) << "the A1 as client certificate";

    const QByteArray lote = LoteRecebido();
    ASSERT_TRUE(lote.startsWith("<EnviarLoteRpsEnvio")) << lote.left(200).constData();
    EXPECT_EQ(lote.count("</Signature>"), 2);
    AssinaturaConfere(m_pasta.path(), lote, "//*[local-name()='Rps']/*[local-name()='Signature']", "rps");
    AssinaturaConfere(m_pasta.path(), lote, "/*/*[local-name()='Signature']", "lote");

    // The sent lote and the answer are kept in the log folder.
    const QStringList log = QDir(m_configuracao.PastaLog).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(log.size(), 2) << log.join(' ').toStdString();
    EXPECT_TRUE(log[0].startsWith("000101-") && log[0].endsWith("-env.xml"));
    EXPECT_TRUE(log[1].endsWith("-ret.xml"));

    // Sent once: the note with its protocol is skipped afterwards.
    m_memo.clear();
    EXPECT_EQ(Envia(), TNFSeEnvio::erJaEnviada);
    EXPECT_EQ(m_memo, QStringList{"Já enviada a Rps Núm: 000101"});
    EXPECT_EQ(m_servidor.TotalPedidos(), 1);
}

TEST_F(EnvioNFSeTest, LoteRecusadoNadaGuardadoEMotivoNoMemo)
{
    m_servidor.RespondeBruto(QStringLiteral("RecepcionarLoteRps"), Soap11(kRecusado));
    EXPECT_EQ(Envia(), TNFSeEnvio::erRecusada);
    EXPECT_TRUE(Guardado().isEmpty()) << "the row created for the send is rolled back";
    EXPECT_EQ(m_memo.mid(m_memo.size() - 2),
              (QStringList{"Envio de RPS sem sucesso.",
                           "Motivo: E160-Inscrição municipal do prestador não confere (Informe a inscrição "
                           "cadastrada); E10-RPS já informado"}));
    // A note that left through the RPS file (a row without protocol) is sent.
    m_banco.Execute({"Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota) Values (90, 1)"});
    m_servidor.RespondeBruto(QStringLiteral("RecepcionarLoteRps"), Soap11(kAceito));
    EXPECT_EQ(Envia(), TNFSeEnvio::erProtocolo);
    EXPECT_EQ(kxsql::Select(m_banco.Connection(), "SELECT PK_NOTAELETRONICA, PROTOCOLOLOTE FROM NOTAELETRONICA")
                  .value(0),
              (kxsql::TRow{90, "PRT-2026-000777"}));
}

TEST_F(EnvioNFSeTest, SincronoGuardaNumeroECodigoSoComNotaNumerada)
{
    // The same city answered at once, as Maringá's and Araucária's services do.
    const TNFSeCidades::TCidade sincrona{"3301702", "Duque de Caxias", "DuqueDeCaxias", "", "", "", TNFSeCidades::meSincrono,
                                          TNFSeCidades::fmAbrasf100};
    m_configuracao.Cidade = &sincrona;
    // An answer listing no numbered note stores nothing.
    m_servidor.RespondeBruto(QStringLiteral("RecepcionarLoteRps"), Soap11(kSemNota));
    EXPECT_EQ(Envia(), TNFSeEnvio::erRecusada);
    EXPECT_TRUE(Guardado().isEmpty());

    m_memo.clear();
    m_servidor.RespondeBruto(QStringLiteral("RecepcionarLoteRps"), Soap11(kEmitida));
    EXPECT_EQ(Envia(), TNFSeEnvio::erEmitida);
    EXPECT_EQ(Guardado(), (QStringList{"2026000045", "2026000045", "AB12CD34", "1", "0", "0"}));
    EXPECT_TRUE(m_memo.contains("NFS-e: 2026000045, Emitida."));
    const QString xml =
        kxsql::Text(kxsql::Select(m_banco.Connection(), "SELECT XMLNFE FROM NOTA WHERE PK_PEDIDONOTA = 1").value(0).value(0));
    EXPECT_TRUE(xml.startsWith("<CompNfse")) << xml.toStdString();
}

TEST_F(EnvioNFSeTest, RecusasAntesDeQualquerEnvio)
{
    const auto mensagem = [this](const std::function<void()>& f) -> QString {
        try {
            f();
        } catch (const EKxError& e) {
            return e.Message();
        }
        return QStringLiteral("sem erro");
    };
    // Araucária without its password, a family whose sending is not built,
    // a city outside the table, a city without an address.
    m_configuracao.Cidade = TNFSeCidades::PorIbge("4101804");
    EXPECT_EQ(mensagem([this] { TNFSeServico(A1(), m_configuracao); }),
              "-Informe a senha do serviço de NFS-e da prefeitura de Araucária nas configurações da NF-e, página NFS-e.");
    m_configuracao.Cidade = TNFSeCidades::PorIbge("3513504");
    EXPECT_EQ(mensagem([this] { TNFSeServico(A1(), m_configuracao); }),
              "-O envio de NFS-e para Cubatão ainda não é feito pelo sistema.");
    for (const char* ibge : {"3170206", "1234567"}) {
        m_configuracao.Cidade = TNFSeCidades::PorIbge(ibge);
        EXPECT_EQ(mensagem([this] { TNFSeServico(A1(), m_configuracao); }), "Cidade não suportada.");
    }
    m_configuracao.Cidade = TNFSeCidades::PorIbge("3551009");
    EXPECT_EQ(mensagem([this] { Envia(); }), "-Não há endereço do serviço de NFS-e de São Vicente no ambiente de homologação.");
    // A lote the schema refuses is not sent.
    m_configuracao.Cidade = TNFSeCidades::PorIbge("3301702");
    TNFSeServico servico(A1(), m_configuracao);
    TNFSeEnvio quebrado(servico, [](const QString&) {}, [](int) {
        return QByteArray("<EnviarLoteRpsEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><LoteRps Id=\"L1\" versao=\"1.00\">"
                          "<NumeroLote>1</NumeroLote><ListaRps><Rps><InfRps Id=\"R1\"/></Rps></ListaRps></LoteRps>"
                          "</EnviarLoteRpsEnvio>");
    });
    EXPECT_TRUE(mensagem([&] { quebrado.EnviaNota(1, "000101"); }).startsWith("-O XML do lote de Duque de Caxias não passou"));
    // A smart card is refused, and so is a company without a certificate.
    m_banco.Execute({"Update AllEmpresas Set TpCertificado = '1', CertificadoNfse = 'X' Where Pk_Empresas = 1"});
    TCertificadoA1 certificado;
    EXPECT_TRUE(mensagem([&] { TNFSeServico::AbreCertificadoDaSessao(certificado); }).contains("cartão ou token"));
    m_banco.Execute({"Update AllEmpresas Set TpCertificado = '0', CertificadoNfse = Null Where Pk_Empresas = 1"});
    EXPECT_EQ(mensagem([&] { TNFSeServico::AbreCertificadoDaSessao(certificado); }),
              "-Nenhum certificado de NFS-e foi escolhido no cadastro da empresa.");
    EXPECT_EQ(m_servidor.TotalPedidos(), 0);
    EXPECT_TRUE(Guardado().isEmpty());
}

TEST_F(EnvioNFSeTest, SenhaDaSessaoDecodificadaENuncaPadrao)
{
    m_banco.Execute({"Update AllEmpresas Set AmbienteNfse = '1', SenhaWsNfse = Null Where Pk_Empresas = 1"});
    TNFSeConfiguracao c = TNFSeServico::ConfiguracaoDaSessao();
    EXPECT_TRUE(c.Homologacao);
    EXPECT_EQ(c.Senha, QString());
    EXPECT_EQ(c.Cnpj, "11222333000181");
}

// The authorities' file of the NF-e settings serves the city's service too;
// with none named, the system's bundle, as for the NF-e.
TEST_F(EnvioNFSeTest, AutoridadesDaConfiguracaoOuDoSistema)
{
    m_banco.Execute({"Update ConfigGeral Set ArquivoCaNFe = '/etc/kova/icp-brasil.pem'"});
    EXPECT_EQ(TNFSeServico::ConfiguracaoDaSessao().ArquivoCa, "/etc/kova/icp-brasil.pem");
    m_banco.Execute({"Update ConfigGeral Set ArquivoCaNFe = null"});
    EXPECT_EQ(TNFSeServico::ConfiguracaoDaSessao().ArquivoCa, TNfeWebService::ArquivoCaDoSistema());
}

// The password kept encrypted comes back as typed, one from before the store
// as it was encoded; one another installation's key closed comes back
// unknown, never as something else, and Araucária is told to type it again.
TEST_F(EnvioNFSeTest, SenhaCifradaLidaESenhaDeOutraChavePedidaDeNovo)
{
    TChaveSegredosTeste chave;
    const auto grava = [this](const QString& guardada) {
        kxsql::Exec(m_banco.Connection(), "Update AllEmpresas Set SenhaWsNfse = :S Where Pk_Empresas = 1",
                    {{"S", guardada}});
    };
    grava(Codifica("antiga"));
    EXPECT_EQ(TNFSeServico::ConfiguracaoDaSessao().Senha, "antiga");
    grava(TCofreSegredos::Cifra("s3nh@-da-prefeitura"));
    TNFSeConfiguracao c = TNFSeServico::ConfiguracaoDaSessao();
    EXPECT_EQ(c.Senha, "s3nh@-da-prefeitura");
    EXPECT_FALSE(c.SenhaIlegivel);

    TChaveSegredosTeste outra;
    c = TNFSeServico::ConfiguracaoDaSessao();
    EXPECT_TRUE(c.SenhaIlegivel);
    EXPECT_EQ(c.Senha, QString());
    c.Cidade = TNFSeCidades::PorIbge("4101804");
    try {
        TNFSeServico servico(A1(), c);
        ADD_FAILURE() << "Araucária without its password";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), TCofreSegredos::MensagemRedigitar("a senha do serviço de NFS-e da prefeitura de Araucária",
                                                                 "nas configurações da NF-e, página NFS-e"));
    }
    // A city that logs in with no password of its own does not care.
    c.Cidade = TNFSeCidades::PorIbge("3301702");
    EXPECT_NO_THROW(TNFSeServico(A1(), c));
    EXPECT_EQ(m_servidor.TotalPedidos(), 0);
}

class EnvioNFSeOutraCaTest : public EnvioNFSeTest {
protected:
    EnvioNFSeOutraCaTest() : EnvioNFSeTest(true) {}
};

TEST_F(EnvioNFSeOutraCaTest, ServidorDeOutraAutoridadeRecusadoENadaGuardado)
{
    m_servidor.RespondeBruto(QStringLiteral("RecepcionarLoteRps"), Soap11(kAceito));
    try {
        Envia();
        ADD_FAILURE() << "no error";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith("O certificado do servidor da prefeitura não foi reconhecido"))
            << e.Message().toStdString();
    }
    EXPECT_EQ(m_servidor.TotalPedidos(), 0);
    EXPECT_TRUE(Guardado().isEmpty());
}

TEST_F(EnvioNFSeTest, DuasEstacoesUmaNotaUmLote)
{
    m_servidor.RespondeBruto(QStringLiteral("RecepcionarLoteRps"), Soap11(kAceito));
    // The other workstation is sending the note: its row is written and not yet committed.
    TKxConnection* outra = m_banco.NewConnection();
    outra->StartTransaction();
    kxsql::Exec(outra, "INSERT INTO NOTAELETRONICA (PK_NOTAELETRONICA, FK_PEDIDONOTA, PROTOCOLOLOTE) "
                       "VALUES (500, 1, 'PRT-OUTRA')");
    std::atomic<bool> terminou{false};
    TNFSeEnvio::TResultado resultado = TNFSeEnvio::erSemXml;
    QString erro;
    std::thread esta([&] {
        try {
            resultado = Envia();
        } catch (const EKxError& e) {
            erro = e.Message();
        }
        terminou = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(terminou) << "the send did not wait for the other workstation";
    outra->Commit();
    esta.join();
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(resultado, TNFSeEnvio::erJaEnviada);
    EXPECT_EQ(m_servidor.TotalPedidos(), 0);
    EXPECT_EQ(Guardado().value(0), "PRT-OUTRA");
}

} // namespace

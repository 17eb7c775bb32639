// The authority's web services against the loopback HTTPS server: the client
// certificate is demanded, the server's is checked, answers are parsed, and a
// rejection, a denial or a lost answer never reads as an authorisation.
#include "nfeservidor_fixture.h"

#include "nfeesquema.h"
#include "nfewebservice.h"

#include "empresa.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using nfeteste::TCertificadoTeste;

// What the authority does with what it receives: xmlsec1 checks the note's
// signature against the test CA, infNFe's Id as the reference target.
void AssinaturaConfere(const QByteArray& xml, const char* nome)
{
    const QString arquivo = TCertificadoTeste::Instancia().Pasta() + "/ws-" + nome + ".xml";
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    QString saida;
    const int codigo = TCertificadoTeste::Executa(
        "xmlsec1", {"--verify", "--trusted-pem", TCertificadoTeste::Instancia().CaPem(),
                    "--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:infNFe", arquivo},
        &saida);
    EXPECT_EQ(codigo, 0) << nome << ": " << saida.toStdString();
}

using nfeteste::MensagemDe;
using nfeteste::NotaAssinada;
using nfeteste::A1;
using nfeteste::Ret;
using nfeteste::ProtNFe;
using nfeteste::RetConsReci;
using nfeteste::TNotaAssinada;
using NfeWebServiceTest = nfeteste::NfeServidorTest;

TEST_F(NfeWebServiceTest, StatusDoServicoComCertificadoDoCliente)
{
    m_servidor.Responde("nfeStatusServicoNF",
                        Ret("retConsStatServ", "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>107</cStat>"
                                               "<xMotivo>Serviço em Operação</xMotivo><cUF>35</cUF>"
                                               "<dhRecbto>2026-12-15T10:00:00-03:00</dhRecbto><tMed>1</tMed>"));
    const TNfeResposta resposta = Servico().StatusServico();
    EXPECT_EQ(resposta.cStat, "107");
    EXPECT_EQ(resposta.xMotivo, QStringLiteral("Serviço em Operação"));
    EXPECT_EQ(resposta.dhRecbto, "2026-12-15T10:00:00-03:00");
    ASSERT_EQ(m_servidor.Pedidos("nfeStatusServicoNF"), 1);
    // The A1 went as the client certificate, and the message is SOAP 1.2 with the state's code.
    EXPECT_TRUE(m_servidor.UltimoCliente().contains("EMPRESA TESTE LTDA")) << m_servidor.UltimoCliente().toStdString();
    const QByteArray pedido = m_servidor.UltimoPedido("nfeStatusServicoNF");
    EXPECT_TRUE(pedido.contains("http://www.w3.org/2003/05/soap-envelope"));
    EXPECT_TRUE(pedido.contains("<cUF>35</cUF>"));
    EXPECT_TRUE(pedido.contains("<tpAmb>2</tpAmb>"));
}

TEST_F(NfeWebServiceTest, AutorizacaoPorReciboEProtocoloFormaNfeProc)
{
    const TNotaAssinada& nota = NotaAssinada();
    ASSERT_EQ(nota.Chave.size(), 44);
    m_servidor.Responde("nfeAutorizacaoLote",
                        Ret("retEnviNFe", "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>103</cStat>"
                                          "<xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
                                          "<dhRecbto>2026-12-15T10:00:00-03:00</dhRecbto>"
                                          "<infRec><nRec>351000012345678</nRec><tMed>1</tMed></infRec>"));
    m_servidor.Responde("nfeRetAutorizacaoLote",
                        RetConsReci(ProtNFe(nota.Chave, "100", "Autorizado o uso da NF-e", "135260000012345")));
    TNfeWebService servico = Servico();

    const TNfeResposta envio = servico.EnviaLote(nota.Xml, "4321");
    EXPECT_EQ(envio.cStat, "103");
    EXPECT_EQ(envio.nRec, "351000012345678");
    const QByteArray lote = m_servidor.UltimoPedido("nfeAutorizacaoLote");
    EXPECT_TRUE(lote.contains("<idLote>4321</idLote>"));
    EXPECT_TRUE(lote.contains("<indSinc>0</indSinc>"));
    EXPECT_FALSE(lote.contains("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe"));  // no declaration inside the body
    // The authority takes the message out of the envelope and checks it alone.
    const qsizetype inicio = lote.indexOf("<enviNFe");
    const qsizetype fim = lote.indexOf("</enviNFe>");
    ASSERT_TRUE(inicio >= 0 && fim > inicio);
    AssinaturaConfere(lote.mid(inicio, fim + 10 - inicio), "lote-recebido");

    const TNfeResposta retorno = servico.ConsultaRecibo(envio.nRec);
    EXPECT_EQ(retorno.cStat, "104");  // the batch's status, not the note's
    ASSERT_EQ(retorno.Protocolos.size(), 1);
    const TNfeProtocolo& protocolo = retorno.Protocolos.first();
    EXPECT_TRUE(protocolo.Autorizado());
    EXPECT_EQ(protocolo.nProt, "135260000012345");
    EXPECT_EQ(protocolo.chNFe, nota.Chave);
    EXPECT_EQ(retorno.nProt, "135260000012345");
    EXPECT_EQ(retorno.chNFe, nota.Chave);
    EXPECT_TRUE(m_servidor.UltimoPedido("nfeRetAutorizacaoLote").contains("<nRec>351000012345678</nRec>"));

    // The filed document: the signed note untouched and its protocol, valid against the official schema.
    const QByteArray proc = TNfeWebService::MontaNfeProc(nota.Xml, protocolo.Xml);
    EXPECT_EQ(MensagemDe([&] { TNfeEsquema::Valida(proc, "procNFe_v4.00.xsd"); }), "<sem exceção>");
    const QByteArray assinatura = nota.Xml.mid(nota.Xml.indexOf("<SignatureValue>"), 60);
    EXPECT_TRUE(proc.contains(assinatura));
    AssinaturaConfere(proc, "nfeproc");
}

TEST_F(NfeWebServiceTest, SoCStat100Ou150AutorizaAinda_QueOTextoMencione100)
{
    const QString chave = NotaAssinada().Chave;
    struct TCaso {
        const char* cStat;
        const char* xMotivo;
        const char* nProt;
        bool autorizado;
    };
    const TCaso casos[] = {
        {"100", "Autorizado o uso da NF-e", "135260000000100", true},
        {"150", "Autorizado o uso da NF-e, autorizacao fora de prazo", "135260000000150", true},
        {"110", "Uso Denegado", "135260000000110", false},  // a denial carries a protocol too
        {"302", "Uso Denegado: Irregularidade fiscal do destinatario", "135260000000302", false},
        {"539", "Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso [100]", nullptr, false},
        {"204", "Rejeicao: Duplicidade de NF-e, cStat 100 anterior", nullptr, false},
    };
    TNfeWebService servico = Servico();
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.cStat);
        m_servidor.Responde("nfeRetAutorizacaoLote", RetConsReci(ProtNFe(chave, caso.cStat, caso.xMotivo, caso.nProt)));
        const TNfeResposta retorno = servico.ConsultaRecibo("351000012345678");
        ASSERT_EQ(retorno.Protocolos.size(), 1);
        EXPECT_EQ(retorno.Protocolos.first().cStat, caso.cStat);
        EXPECT_EQ(retorno.Protocolos.first().Autorizado(), caso.autorizado);
        EXPECT_EQ(retorno.Protocolos.first().xMotivo, QString::fromUtf8(caso.xMotivo));
    }
}

TEST_F(NfeWebServiceTest, ConsultaPorChaveLeOProtocoloDaNota)
{
    const QString chave = NotaAssinada().Chave;
    m_servidor.Responde("nfeConsultaNF",
                        Ret("retConsSitNFe", "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>100</cStat>"
                                             "<xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>35</cUF>"
                                             "<dhRecbto>2026-12-15T11:00:00-03:00</dhRecbto><chNFe>"
                                             + chave.toLatin1() + "</chNFe>"
                                             + ProtNFe(chave, "100", "Autorizado o uso da NF-e", "135260000012345")));
    const TNfeResposta resposta = Servico().ConsultaChave(chave);
    EXPECT_EQ(resposta.cStat, "100");
    EXPECT_EQ(resposta.chNFe, chave);
    EXPECT_EQ(resposta.nProt, "135260000012345");
    EXPECT_TRUE(m_servidor.UltimoPedido("nfeConsultaNF").contains("<chNFe>" + chave.toLatin1() + "</chNFe>"));
}

TEST_F(NfeWebServiceTest, RespostaPerdidaEErroENaoRecibo)
{
    m_servidor.DerrubaConexao("nfeAutorizacaoLote");
    TNfeWebService servico = Servico();
    TNfeResposta resposta;
    const QString mensagem = MensagemDe([&] { resposta = servico.EnviaLote(NotaAssinada().Xml, "1"); });
    EXPECT_TRUE(mensagem.startsWith("Falha na comunicação com a SEFAZ")) << mensagem.toStdString();
    EXPECT_TRUE(resposta.nRec.isEmpty());
    EXPECT_EQ(m_servidor.Pedidos("nfeAutorizacaoLote"), 1);  // it did reach the authority
}

TEST_F(NfeWebServiceTest, RecusasAntesDeEnviar)
{
    struct TCaso {
        const char* nome;
        std::function<void(TNfeConfiguracaoWs&)> altera;
        std::function<void(TNfeWebService&)> chama;
        const char* mensagem;
    };
    const TCaso casos[] = {
        {"sem arquivo de autoridades", [](TNfeConfiguracaoWs& c) { c.ArquivoCa.clear(); },
         [](TNfeWebService& s) { s.StatusServico(); }, "autoridades certificadoras"},
        {"UF sem endereço", [](TNfeConfiguracaoWs& c) { c.Uf = "MG"; },
         [](TNfeWebService& s) { s.StatusServico(); }, "Não há endereço do serviço NfeStatusServico"},
        {"produção sem endereço no arquivo", [](TNfeConfiguracaoWs& c) { c.Homologacao = false; },
         [](TNfeWebService& s) { s.StatusServico(); }, "produção"},
        {"nota que não passa no esquema", [](TNfeConfiguracaoWs&) {},
         [](TNfeWebService& s) {
             s.EnviaLote(QByteArray(NotaAssinada().Xml).replace("<cMunFG>3550308</cMunFG>", "<cMunFG>X</cMunFG>"), "1");
         },
         "cMunFG"},
        {"XML que não é nota", [](TNfeConfiguracaoWs&) {}, [](TNfeWebService& s) { s.EnviaLote("<outro/>", "1"); },
         "não é uma NF-e"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNfeConfiguracaoWs configuracao = m_configuracao;
        caso.altera(configuracao);
        TNfeWebService servico(A1(), configuracao);
        const QString mensagem = MensagemDe([&] { caso.chama(servico); });
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(caso.mensagem))) << mensagem.toStdString();
    }
    EXPECT_EQ(m_servidor.TotalPedidos(), 0);
}

TEST_F(NfeWebServiceTest, EventoRegistradoFicaNaPastaXml)
{
    const QString chave = NotaAssinada().Chave;
    const QByteArray envEvento =
        "<envEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>1</idLote>"
        "<evento versao=\"1.00\"><infEvento Id=\"ID110111" + chave.toLatin1() + "01\"><cOrgao>35</cOrgao>"
        "<tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>" + chave.toLatin1() + "</chNFe>"
        "<dhEvento>2026-12-15T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
        "<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
        "<nProt>135260000012345</nProt><xJust>Erro de digitacao no pedido do cliente</xJust></detEvento>"
        "</infEvento></evento></envEvento>";
    const auto retorno = [&](const char* cStat, const char* xMotivo) {
        return Ret("retEnvEvento",
                   "<idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao>"
                   "<cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>"
                   "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
                   "<cOrgao>35</cOrgao><cStat>" + QByteArray(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo>"
                   "<chNFe>" + chave.toLatin1() + "</chNFe><tpEvento>110111</tpEvento>"
                   "<xEvento>Cancelamento registrado</xEvento><nSeqEvento>1</nSeqEvento>"
                   "<dhRegEvento>2026-12-15T10:00:06-03:00</dhRegEvento><nProt>135260000099999</nProt>"
                   "</infEvento></retEvento>",
                   "1.00");
    };
    const QString arquivo = QDir(m_configuracao.PastaXml).filePath(chave + "-caneve.xml");

    // A refused event leaves nothing behind.
    m_servidor.Responde("nfeRecepcaoEvento", retorno("573", "Rejeicao: Duplicidade de evento"));
    TNfeResposta resposta = Servico().EnviaEvento(envEvento, "envEventoCancNFe_v1.00.xsd");
    ASSERT_EQ(resposta.Eventos.size(), 1);
    EXPECT_FALSE(resposta.Eventos.first().Registrado());
    EXPECT_FALSE(QFile::exists(arquivo));

    m_servidor.Responde("nfeRecepcaoEvento", retorno("135", "Evento registrado e vinculado a NF-e"));
    resposta = Servico().EnviaEvento(envEvento, "envEventoCancNFe_v1.00.xsd");
    EXPECT_EQ(resposta.cStat, "128");
    ASSERT_EQ(resposta.Eventos.size(), 1);
    EXPECT_TRUE(resposta.Eventos.first().Registrado());
    EXPECT_EQ(resposta.Eventos.first().nProt, "135260000099999");
    EXPECT_TRUE(m_servidor.UltimoPedido("nfeRecepcaoEvento").contains("<SignatureValue>"));
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    const QByteArray proc = lido.readAll();
    EXPECT_EQ(proc, resposta.Eventos.first().ProcEvento);
    EXPECT_TRUE(proc.contains("<procEventoNFe"));
    EXPECT_TRUE(proc.contains("<SignatureValue>"));
    EXPECT_TRUE(proc.contains("<nProt>135260000099999</nProt>"));
    EXPECT_EQ(MensagemDe([&] { TNfeEsquema::Valida(proc, "procEventoCancNFe_v1.00.xsd"); }), "<sem exceção>");
}

// An answer is read only up to the limit, whether its size is announced or
// not: past it the transfer stops at once and nothing comes back.
TEST_F(NfeWebServiceTest, RespostaAlemDoLimiteEDescartadaSemSerLida)
{
    const QString chave = NotaAssinada().Chave;
    const auto resposta = [&](qint64 tamanho) {
        const QByteArray enchimento(tamanho, 'x');
        return RetConsReci(ProtNFe(chave, "100", enchimento.constData(), "135260000012345"));
    };
    struct TCaso {
        const char* nome;
        bool omiteTamanho;
        qint64 tamanho;
        bool lida;
    };
    const TCaso casos[] = {
        {"abaixo do limite", false, TNfeWebService::TamanhoMaximoResposta - 64 * 1024, true},
        {"com tamanho anunciado", false, 2 * TNfeWebService::TamanhoMaximoResposta, false},
        {"sem tamanho anunciado", true, 2 * TNfeWebService::TamanhoMaximoResposta, false},
        {"pouco além do limite, sem tamanho", true, TNfeWebService::TamanhoMaximoResposta, false},
    };
    TNfeWebService servico = Servico();
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_servidor.OmiteTamanho(caso.omiteTamanho);
        m_servidor.Responde("nfeRetAutorizacaoLote", resposta(caso.tamanho));
        TNfeResposta retorno;
        QElapsedTimer relogio;
        relogio.start();
        const QString mensagem = MensagemDe([&] { retorno = servico.ConsultaRecibo("351000012345678"); });
        if (caso.lida) {
            EXPECT_EQ(mensagem, "<sem exceção>");
            ASSERT_EQ(retorno.Protocolos.size(), 1);
            EXPECT_EQ(retorno.Protocolos.first().xMotivo.size(), caso.tamanho);
        } else {
            EXPECT_TRUE(mensagem.startsWith("A resposta da SEFAZ passou do limite de 4 MB")) << mensagem.toStdString();
            EXPECT_TRUE(retorno.Protocolos.isEmpty());
            EXPECT_LT(relogio.elapsed(), 5000);
        }
    }
}

TEST(NfeWebServiceResposta, MaisDe50ProtocolosERecusada)
{
    const auto envelope = [](int protocolos) {
        QByteArray lista;
        for (int i = 0; i < protocolos; ++i)
            lista += ProtNFe(QStringLiteral("35261212345678000195550010000043211%1").arg(i, 9, 10, QLatin1Char('0')),
                             "100", "Autorizado o uso da NF-e", "135260000012345");
        return "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
               "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRetAutorizacao4\">"
               + RetConsReci(lista) + "</nfeResultMsg></soap12:Body></soap12:Envelope>";
    };
    EXPECT_EQ(TNfeWebService::LeResposta(envelope(50)).Protocolos.size(), 50);
    for (int protocolos : {51, 5000}) {
        SCOPED_TRACE(protocolos);
        EXPECT_TRUE(MensagemDe([&] { TNfeWebService::LeResposta(envelope(protocolos)); })
                        .contains("mais de 50 protocolos"));
    }
}

// Every state reaches its authoriser in both environments for each service
// the program calls, from the address file shipped with the program.
TEST(NfeWebServiceEnderecos, TodaUfTemAutorizadorNosDoisAmbientes)
{
    struct TCaso {
        const char* uf;
        const char* producao;     // host of the production services
        const char* homologacao;  // host of the homologation services
    };
    const char* const svrs[] = {"nfe.svrs.rs.gov.br", "nfe-homologacao.svrs.rs.gov.br"};
    const TCaso casos[] = {
        {"AC", svrs[0], svrs[1]},
        {"AL", svrs[0], svrs[1]},
        {"AM", "nfe.sefaz.am.gov.br", "homnfe.sefaz.am.gov.br"},
        {"AP", svrs[0], svrs[1]},
        {"BA", "nfe.sefaz.ba.gov.br", "hnfe.sefaz.ba.gov.br"},
        {"CE", svrs[0], svrs[1]},
        {"DF", svrs[0], svrs[1]},
        {"ES", svrs[0], svrs[1]},
        {"GO", "nfe.sefaz.go.gov.br", "homolog.sefaz.go.gov.br"},
        {"MA", "www.sefazvirtual.fazenda.gov.br", "hom.sefazvirtual.fazenda.gov.br"},
        {"MG", "nfe.fazenda.mg.gov.br", "hnfe.fazenda.mg.gov.br"},
        {"MS", "nfe.sefaz.ms.gov.br", "hom.nfe.sefaz.ms.gov.br"},
        {"MT", "nfe.sefaz.mt.gov.br", "homologacao.sefaz.mt.gov.br"},
        {"PA", svrs[0], svrs[1]},
        {"PB", svrs[0], svrs[1]},
        {"PE", "nfe.sefaz.pe.gov.br", "nfehomolog.sefaz.pe.gov.br"},
        {"PI", svrs[0], svrs[1]},
        {"PR", "nfe.sefa.pr.gov.br", "homologacao.nfe.sefa.pr.gov.br"},
        {"RJ", svrs[0], svrs[1]},
        {"RN", svrs[0], svrs[1]},
        {"RO", svrs[0], svrs[1]},
        {"RR", svrs[0], svrs[1]},
        {"RS", "nfe.sefazrs.rs.gov.br", "nfe-homologacao.sefazrs.rs.gov.br"},
        {"SC", svrs[0], svrs[1]},
        {"SE", svrs[0], svrs[1]},
        {"SP", "nfe.fazenda.sp.gov.br", "homologacao.nfe.fazenda.sp.gov.br"},
        {"TO", svrs[0], svrs[1]},
    };
    ASSERT_EQ(std::size(casos), size_t(27));
    const TNfeWebService::TServico servicos[] = {
        TNfeWebService::Status, TNfeWebService::Autorizacao, TNfeWebService::RetAutorizacao,
        TNfeWebService::ConsultaProtocolo, TNfeWebService::Inutilizacao, TNfeWebService::RecepcaoEvento};
    TCertificadoA1 semCertificado;
    for (const TCaso& caso : casos) {
        for (bool homologacao : {false, true}) {
            TNfeConfiguracaoWs configuracao;
            configuracao.Uf = QString::fromLatin1(caso.uf).toLower();  // as typed in the register
            configuracao.Homologacao = homologacao;
            const TNfeWebService servico(semCertificado, configuracao);
            QSet<QString> enderecos;
            for (TNfeWebService::TServico s : servicos) {
                SCOPED_TRACE(std::string(caso.uf) + (homologacao ? " homologação " : " produção ") + std::to_string(s));
                QString endereco;
                const QString mensagem = MensagemDe([&] { endereco = servico.Endereco(s); });
                EXPECT_EQ(mensagem, "<sem exceção>");
                const QUrl url(endereco);
                EXPECT_EQ(url.scheme(), "https");
                EXPECT_EQ(url.host(), QString::fromLatin1(homologacao ? caso.homologacao : caso.producao));
                enderecos.insert(endereco);
            }
            EXPECT_EQ(enderecos.size(), qsizetype(std::size(servicos))) << caso.uf;  // one address per service
        }
    }
}

class NfeWebServiceOutraCaTest : public nfeteste::NfeServidorTest {
protected:
    NfeWebServiceOutraCaTest() : NfeServidorTest(true) {}
};

TEST_F(NfeWebServiceOutraCaTest, CertificadoDoServidorDeOutraAutoridadeERecusado)
{
    m_servidor.Responde("nfeStatusServicoNF", Ret("retConsStatServ", "<cStat>107</cStat>"));
    const QString mensagem = MensagemDe([&] { Servico().StatusServico(); });
    EXPECT_TRUE(mensagem.contains("não foi reconhecido")) << mensagem.toStdString();
    EXPECT_EQ(m_servidor.TotalPedidos(), 0);
}

TEST(NfeWebServiceResposta, FalhaSoapEEnvelopeEstranhoSaoErros)
{
    EXPECT_TRUE(MensagemDe([] {
                    TNfeWebService::LeResposta(
                        "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                        "<soap12:Fault><soap12:Reason><soap12:Text>Erro no servidor</soap12:Text></soap12:Reason>"
                        "</soap12:Fault></soap12:Body></soap12:Envelope>");
                }).contains("Erro no servidor"));
    EXPECT_TRUE(MensagemDe([] { TNfeWebService::LeResposta("<html>502 Bad Gateway</html>"); }).contains("envelope"));
    EXPECT_TRUE(MensagemDe([] { TNfeWebService::LeResposta("nada"); }).contains("envelope"));
}

} // namespace

namespace {

// The session company's state and environment, and the authorities' file from
// the general configuration: an unset file means the system's bundle, and no
// bundle at all (or a file that is gone) means nothing can be sent.
TEST(NfeWebServiceSessao, ConfiguracaoDaEmpresaDaSessao)
{
    TKxTestDatabase banco;
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    empresa->LoadByPk(1);
    const int preferencia = empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia);
    banco.Execute({QStringLiteral("Update FatPreferencia Set AmbienteNFe = '2' Where Pk_Preferencia = %1").arg(preferencia),
                   QStringLiteral("Update ConfigGeral Set ArquivoCaNFe = '/etc/kova/icp-brasil.pem'")});
    TNfeConfiguracaoWs configuracao = TNfeWebService::ConfiguracaoDaSessao();
    EXPECT_EQ(configuracao.Uf, empresa->GetFieldAsString(TEmpresa::fk_uf));
    EXPECT_TRUE(configuracao.Homologacao);
    EXPECT_EQ(configuracao.ArquivoCa, "/etc/kova/icp-brasil.pem");

    banco.Execute({QStringLiteral("Update FatPreferencia Set AmbienteNFe = '1' Where Pk_Preferencia = %1").arg(preferencia),
                   QStringLiteral("Update ConfigGeral Set ArquivoCaNFe = null")});
    configuracao = TNfeWebService::ConfiguracaoDaSessao();
    EXPECT_FALSE(configuracao.Homologacao);
    EXPECT_EQ(configuracao.ArquivoCa, TNfeWebService::ArquivoCaDoSistema());
    // A company without the setting is sent to homologation, never to production.
    banco.Execute({QStringLiteral("Update FatPreferencia Set AmbienteNFe = null Where Pk_Preferencia = %1").arg(preferencia)});
    EXPECT_TRUE(TNfeWebService::ConfiguracaoDaSessao().Homologacao);
    banco.Execute({QStringLiteral("Update FatPreferencia Set AmbienteNFe = '1' Where Pk_Preferencia = %1").arg(preferencia)});
    configuracao = TNfeWebService::ConfiguracaoDaSessao();
    configuracao.Uf = QStringLiteral("SP");
    configuracao.ArquivoCa.clear();
    TNfeWebService semArquivo(A1(), configuracao);
    EXPECT_TRUE(MensagemDe([&] { semArquivo.StatusServico(); }).contains("autoridades certificadoras"));
    configuracao.ArquivoCa = QStringLiteral("/nao/existe/icp-brasil.pem");
    TNfeWebService arquivoAusente(A1(), configuracao);
    EXPECT_TRUE(MensagemDe([&] { arquivoAusente.StatusServico(); }).contains("\"/nao/existe/icp-brasil.pem\" não existe"));
}

// The first bundle that exists, is a file and holds something is the default.
TEST(NfeWebServiceSessao, ArquivoCaDoSistemaEscolheOPrimeiroLegivel)
{
    const QString pasta = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("ca-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(pasta);
    const QString vazio = QDir(pasta).filePath(QStringLiteral("vazio.pem"));
    const QString bom = QDir(pasta).filePath(QStringLiteral("bom.pem"));
    const QString outro = QDir(pasta).filePath(QStringLiteral("outro.pem"));
    for (const QString& arquivo : {vazio, bom, outro}) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (arquivo != vazio)
            f.write("-----BEGIN CERTIFICATE-----\n");
    }
    const QString ausente = QDir(pasta).filePath(QStringLiteral("ausente.pem"));
    const struct {
        QStringList candidatos;
        QString esperado;
    } casos[] = {
        {{ausente, vazio, pasta, bom, outro}, bom},
        {{outro, bom}, outro},
        {{ausente, vazio, pasta}, QString()},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TNfeWebService::ArquivoCaDoSistema(caso.candidatos), caso.esperado) << caso.candidatos.join(',').toStdString();
}

} // namespace

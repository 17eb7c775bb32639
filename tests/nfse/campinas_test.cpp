// Campinas' DSF model: the lote built from the batch, the RPS Assinatura of
// the city's manual, the message signature, the city's schemas, its answers
// read back, and the whole road (send, lote query, read back) against the
// loopback city answering in the city's format. Cubatão's RPS XML, built from
// its batch without a published schema, and the refusal to send it.
#include "nfse_fixture.h"
#include "nfse_xml_comum.h"

#include "../nfe/certificadoteste.h"

#include "nfsecampinaslote.h"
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
#include <memory>

namespace {

using nfeteste::TCertificadoTeste;
using nfseteste::A1;
using nfseteste::Canonico;
using nfseteste::Le;
using nfseteste::NfseTest;

// Resolves a name under the test data folder fixed at build time by KOVA_NFSE_TEST_DATA, so
// reference batches and reference XML are read from the same tree wherever the test runs.
QString Dados(const char* arquivo)
{
    return QStringLiteral(KOVA_NFSE_TEST_DATA "/") + QString::fromLatin1(arquivo);
}

// Returns the text between the first bare "<nome>" and the first "</nome>", or empty when either
// is missing or the close comes first. For "<a><b>x</b></a>" and "b", inicio is 3 and fim is 7, so
// mid(6, 1) gives "x". Tags carrying attributes or written self-closed are not found, which is why
// callers strip the RPS Id before looking it up.
QByteArray Elemento(const QByteArray& xml, const QByteArray& nome)
{
    const qsizetype inicio = xml.indexOf("<" + nome + ">");
    const qsizetype fim = xml.indexOf("</" + nome + ">");
    return inicio < 0 || fim < inicio ? QByteArray() : xml.mid(inicio + nome.size() + 2, fim - inicio - nome.size() - 2);
}

// Runs f and returns the message of the EKxError it throws, or an empty string when it returns
// normally; the tests compare against QString() to assert that no refusal happened. Exceptions of
// other types are not caught and fail the test.
QString Recusa(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EKxError& e) {
        return e.Message();
    }
    return {};
}

// The batch of the reference file, with the replacements given, in a file of
// the test's own folder.
QString Lote(const QTemporaryDir& pasta, const char* referencia, const QList<QPair<QString, QString>>& trocas)
{
    // A process-wide counter gives each call its own file name (lote1.tx2, lote2.tx2, ...), so
    // batches written in one loop never overwrite each other inside the shared temporary folder.
    static int n = 0;
    QString texto = QString::fromLatin1(Le(Dados(referencia)));
    for (const auto& [de, para] : trocas) {
        // Each replacement must find its text; otherwise a typo would leave the reference batch
        // unchanged and a refusal case could pass for the wrong reason.
        EXPECT_TRUE(texto.contains(de)) << de.toStdString();
        texto.replace(de, para);
    }
    const QString caminho = pasta.filePath(QStringLiteral("lote%1.tx2").arg(++n));
    QFile f(caminho);
    // The batch is written back as Latin-1, the same encoding it was read as, so accented text in
    // the reference file reaches the converter unchanged.
    f.open(QIODevice::WriteOnly);
    f.write(texto.toLatin1());
    return caminho;
}

// The reference batch with an activity code of the city's nine digits (the
// reference note's product carries a five-digit service code).
const QPair<QString, QString> kAtividade{QStringLiteral("CodigoAtividade=02917"), QStringLiteral("CodigoAtividade=620150100")};

// xmlsec1 checks the lote's signature against the test CA; the Lote's Id is
// declared an ID for it.
int VerificaAssinatura(const QString& pasta, const QByteArray& xml, const char* nome)
{
    const QString arquivo = pasta + "/cp-" + nome + ".xml";
    QFile f(arquivo);
    // -1 is returned when the file cannot be written, so a caller expecting 0 still fails rather
    // than mistaking it for a verified signature.
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    f.write(xml);
    f.close();
    QString saida;
    // The result is xmlsec1's exit code: 0 when the signature verifies against the test CA,
    // non-zero otherwise; the tampered-document check relies on that non-zero value.
    return TCertificadoTeste::Executa("xmlsec1", {"--verify", "--trusted-pem", TCertificadoTeste::Instancia().CaPem(),
                                                  "--id-attr:Id", "Lote", arquivo},
                                      &saida);
}

// ----- the city's answers, in the namespace of its schemas, inside the
// result of the web service's operation, escaped (SOAP 1.1).

QByteArray SoapCampinas(const char* operacao, const QByteArray& retorno)
{
    // For operacao "enviar" this builds enviarResponse holding enviarReturn, with the answer
    // escaped as text inside it (toHtmlEscaped turns < > & and quotes into entities), so the
    // reader must unescape the return before parsing the city's XML.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soapenv:Envelope "
           "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><ns1:"
           + QByteArray(operacao) + "Response xmlns:ns1=\"http://proces.wsnfe2.dsfnet.com.br\"><" + QByteArray(operacao)
           + "Return>" + QString::fromUtf8(retorno).toHtmlEscaped().toUtf8() + "</" + QByteArray(operacao)
           + "Return></ns1:" + QByteArray(operacao) + "Response></soapenv:Body></soapenv:Envelope>";
}

// %1 is filled by QByteArray::replace on a copy, not by arg(), so the same header serves both the
// accepted and the refused send; NumeroLote 8904 is what the tests later expect as the protocol.
const QByteArray kCabecalhoEnvio =
    "<Cabecalho><CodCidade>6291</CodCidade><Sucesso>%1</Sucesso><NumeroLote>8904</NumeroLote>"
    "<CPFCNPJRemetente>11222333000181</CPFCNPJRemetente><DataEnvioLote>2026-11-03T10:00:00</DataEnvioLote>"
    "<QtdNotasProcessadas>1</QtdNotasProcessadas><TempoProcessamento>0</TempoProcessamento>"
    "<ValorTotalServicos>300.00</ValorTotalServicos><ValorTotalDeducoes>0</ValorTotalDeducoes><Versao>1</Versao>"
    "<Assincrono>S</Assincrono></Cabecalho>";
const QByteArray kEnvioAceito = "<ns1:RetornoEnvioLoteRPS xmlns:ns1=\"http://localhost:8080/WsNFe2/lote\">"
                                + QByteArray(kCabecalhoEnvio).replace("%1", "true") + "</ns1:RetornoEnvioLoteRPS>";
// Two errors, the first with a ChaveRPS and the second without, so the reader is shown joining
// every Erro as "Codigo-Descricao" separated by "; " whether or not the key is present.
const QByteArray kEnvioRecusado =
    "<ns1:RetornoEnvioLoteRPS xmlns:ns1=\"http://localhost:8080/WsNFe2/lote\">"
    + QByteArray(kCabecalhoEnvio).replace("%1", "false")
    + "<Alertas/><Erros><Erro><Codigo>335</Codigo><Descricao>Numero do RPS deve ser subsequente ao anterior enviado."
      "</Descricao><ChaveRPS><InscricaoPrestador>012345678</InscricaoPrestador><SerieRPS>NF</SerieRPS>"
      "<NumeroRPS>101</NumeroRPS><DataEmissaoRPS>2026-11-03T00:00:00</DataEmissaoRPS>"
      "<RazaoSocialPrestador>Kova Servicos Ltda</RazaoSocialPrestador></ChaveRPS></Erro>"
      "<Erro><Codigo>1409</Codigo><Descricao>Lote nao assinado</Descricao></Erro></Erros>"
      "<ChavesNFSeRPS/></ns1:RetornoEnvioLoteRPS>";

// Builds a lote-query answer whose header carries the given Sucesso, followed by the body after
// Alertas; the three query answers below differ only in Sucesso and in the Erros and ListaNFSe
// they pass.
QByteArray ConsultaLote(const char* sucesso, const QByteArray& corpo)
{
    return "<ns1:RetornoConsultaLote xmlns:ns1=\"http://localhost:8080/WsNFe2/lote\"><Cabecalho><CodCidade>6291</CodCidade>"
           "<Sucesso>"
           + QByteArray(sucesso)
           + "</Sucesso><NumeroLote>8904</NumeroLote><CPFCNPJRemetente>11222333000181</CPFCNPJRemetente>"
             "<RazaoSocialRemetente>KOVA SERVICOS LTDA</RazaoSocialRemetente><DataEnvioLote>2026-11-03T10:00:00"
             "</DataEnvioLote><QtdNotasProcessadas>1</QtdNotasProcessadas><TempoProcessamento>0</TempoProcessamento>"
             "<ValorTotalServicos>300.00</ValorTotalServicos><ValorTotalDeducoes>0</ValorTotalDeducoes><Versao>1</Versao>"
             "</Cabecalho><Alertas/>"
           + corpo + "</ns1:RetornoConsultaLote>";
}

// A successful query with one ConsultaNFSe; its NumeroNFe, CodigoVerificacao and DataEmissaoRPS
// are the values the reading test and the stored row are checked against.
const QByteArray kConsultaEmitida = ConsultaLote(
    "true", "<Erros/><ListaNFSe><ConsultaNFSe><InscricaoPrestador>012345678</InscricaoPrestador><NumeroNFe>51</NumeroNFe>"
            "<CodigoVerificacao>7c0a82a5</CodigoVerificacao><SerieRPS>NF</SerieRPS><NumeroRPS>101</NumeroRPS>"
            "<DataEmissaoRPS>2026-11-03T00:00:00</DataEmissaoRPS><RazaoSocialPrestador>KOVA SERVICOS LTDA"
            "</RazaoSocialPrestador><TipoRecolhimento>A</TipoRecolhimento><ValorDeduzir>0</ValorDeduzir>"
            "<ValorTotal>300.00</ValorTotal><Aliquota>5</Aliquota></ConsultaNFSe></ListaNFSe>");
// Success with an empty ListaNFSe, the case read as accepted but not yet emitted.
const QByteArray kConsultaVazia = ConsultaLote("true", "<Erros/><ListaNFSe/>");
const QByteArray kConsultaRecusada = ConsultaLote(
    "false", "<Erros><Erro><Codigo>1202</Codigo><Descricao>Prestador de Servicos nao encontrado no Cadastro Municipal (CCM)."
             "</Descricao></Erro></Erros><ListaNFSe/>");

// The manual's item 4.1: its two RPS and the strings and hashes it gives.
TEST(NFSeCampinas, AssinaturaDoRpsComoOManual)
{
    // Builds a minimal RPS in the order the Assinatura string needs, with an empty Assinatura
    // element first; deducoes, when given, is inserted between Tributacao and Itens.
    const auto rps = [](const char* im, const char* numero, const char* data, const char* valor, const char* atividade,
                        const char* cpfCnpj, const QByteArray& deducoes = {}) {
        return "<RPS><Assinatura/><InscricaoMunicipalPrestador>" + QByteArray(im)
               + "</InscricaoMunicipalPrestador><SerieRPS>NF</SerieRPS><NumeroRPS>" + numero
               + "</NumeroRPS><DataEmissaoRPS>" + data + "T00:00:00</DataEmissaoRPS><SituacaoRPS>N</SituacaoRPS>"
                 "<CPFCNPJTomador>"
               + cpfCnpj + "</CPFCNPJTomador><CodigoAtividade>" + atividade
               + "</CodigoAtividade><TipoRecolhimento>A</TipoRecolhimento><Tributacao>T</Tributacao>" + deducoes
               + "<Itens><Item><ValorTotal>" + valor + "</ValorTotal></Item></Itens></RPS>";
    };
    // Each case pairs an RPS with the exact string and 40-hex-digit hash expected for it, so a
    // change to the string layout and a change to the hashing fail separately.
    struct {
        QByteArray rps;
        const char* cadeia;
        const char* hash;
    } casos[] = {
        {rps("317330", "38663", "2009-09-05", "16.86", "829979900", "08764130000102"),
         "00000317330NF   00000003866320090905T NN000000000001686000000000000000082997990008764130000102",
         "6bcbb93fd7e6d7f0417656f4931ba9f92a7ac1da"},
        {rps("720097", "1", "2009-12-07", "90", "452000300", "01902994000102"),
         "00000720097NF   00000000000120091207T NN000000000009000000000000000000045200030001902994000102",
         "a6dd79664dd34d6bec80c781aef3c2b291c56dac"},
    };
    // As the expected strings show, the chain is IM padded to 11 digits, series padded to 5,
    // number to 12, the date as yyyymmdd, Tributacao plus a space, SituacaoRPS, the collection
    // mark (A gives N), value in cents to 15 digits, deductions to 15, activity to 10 and the
    // taker's document. The number 38663 becomes 000000038663 and 16.86 becomes 000000000001686.
    for (const auto& c : casos) {
        const QByteArray cadeia = TNFSeCampinasLote::CadeiaAssinatura(c.rps);
        EXPECT_EQ(cadeia, QByteArray(c.cadeia));
        EXPECT_EQ(TNFSeCampinasLote::HashAssinatura(cadeia), QByteArray(c.hash));
    }
    // Deductions leave the service value and stand in their own field; tax
    // withheld turns the recollection mark to "S".
    QByteArray comDeducao = rps("317330", "7", "2026-11-03", "100.00", "620150100", "12345678000195",
                                "<Deducoes><Deducao><ValorDeduzir>20.00</ValorDeduzir></Deducao></Deducoes>");
    // Only the collection type changes to R; the 100.00 service with 20.00 deducted then gives
    // 000000000008000 as the value and 000000000002000 as the deductions.
    comDeducao.replace("<TipoRecolhimento>A<", "<TipoRecolhimento>R<");
    EXPECT_EQ(TNFSeCampinasLote::CadeiaAssinatura(comDeducao),
              QByteArray("00000317330NF   00000000000720261103T NS000000000008000000000000002000062015010012345678000195"));
    // An RPS without an emission date cannot be put in the chain; the refusal names the missing
    // field.
    EXPECT_EQ(Recusa([] { TNFSeCampinasLote::CadeiaAssinatura("<RPS><NumeroRPS>1</NumeroRPS></RPS>"); }),
              "-Falta DataEmissaoRPS no RPS: a assinatura do RPS não pode ser montada.");
}

// The RPS batch of Campinas' handle converted, its Assinatura made, the
// message signed and checked as the city checks it.
TEST(NFSeCampinas, LoteDoLoteTx2AssinadoEConferidoPeloEsquemaDaCidade)
{
    // The temporary folder sits under the test database's work folder and is removed when it goes
    // out of scope, together with the batch and signature files written into it.
    QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath("nfse-cp-XXXXXX"));
    const QByteArray xml =
        TNFSeConversor::Converte(Lote(pasta, "tx2/campinas.txt", {kAtividade}), TNFSeCidades::fmCampinas, "Campinas");
    // Canonical forms are compared so that attribute order and whitespace do not break the match
    // with the reference XML.
    EXPECT_EQ(Canonico(xml), Canonico(Le(Dados("xml/campinas.xml"))));
    EXPECT_EQ(Recusa([&] { TNFSeEsquema::Valida(xml, TNFSeCidades::fmCampinas, "Campinas"); }), QString());
    EXPECT_TRUE(TNFSeEsquema::PossuiEsquema(TNFSeCidades::fmCampinas));

    TNFSeConfiguracao configuracao;
    configuracao.Cidade = TNFSeCidades::PorIbge(QStringLiteral("3509502"));
    // PorIbge("3509502") picks the city whose errors below name Campinas; signing needs only the
    // certificate and the city, so no server file is configured here.
    const TNFSeServico servico(A1(), configuracao);
    const QByteArray assinado = servico.Assina(xml);
    // The schema is checked again after signing, since the Signature element added after the Lote
    // must also be allowed by the city's schema.
    EXPECT_EQ(Recusa([&] { TNFSeEsquema::Valida(assinado, TNFSeCidades::fmCampinas, "Campinas"); }), QString());
    // One signature, over the Lote by its Id, right after it (manual, item 4.1).
    EXPECT_EQ(assinado.count("</Signature>"), 1);
    EXPECT_TRUE(assinado.contains("<Reference URI=\"#lote:L1\">"));
    EXPECT_TRUE(assinado.contains("</Lote><Signature")) << assinado.constData();
    EXPECT_EQ(VerificaAssinatura(pasta.path(), assinado, "lote"), 0);
    // Changing one value in a copy must make verification fail, proving the signature covers the
    // RPS values and not just the envelope.
    QByteArray alterado = assinado;
    alterado.replace("<ValorTotal>400.00</ValorTotal>", "<ValorTotal>4000.00</ValorTotal>");
    EXPECT_NE(VerificaAssinatura(pasta.path(), alterado, "alterado"), 0);
    // The RPS's Assinatura is the hash of its own values.
    const QByteArray rps = "<RPS>" + Elemento(assinado.mid(assinado.indexOf("<RPS ")).replace("<RPS Id=\"rps:123\">", "<RPS>"), "RPS")
                           + "</RPS>";
    // The Assinatura stored in the signed lote must equal the hash recomputed from that same RPS,
    // so conversion and signing agree on the values.
    EXPECT_EQ(Elemento(assinado, "Assinatura"), TNFSeCampinasLote::HashAssinatura(TNFSeCampinasLote::CadeiaAssinatura(rps)));
}

TEST(NFSeCampinas, LoteRecusaOQueACidadeNaoToma)
{
    QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath("nfse-cp-XXXXXX"));
    struct {
        QList<QPair<QString, QString>> trocas;
        const char* recusa;
    } casos[] = {
        // The reference note's five-digit service code: the city's schema wants nine digits.
        {{}, "-O XML do lote de Campinas não passou na validação do esquema:"},
        {{kAtividade, {"CPFCNPJTomador=12.345.678/0001-95", "CPFCNPJTomador=123.456.789-0"}},
         "-O CPF/CNPJ do tomador \"123.456.789-0\" do lote de Campinas não tem 11 nem 14 dígitos."},
        {{kAtividade, {"Tributacao=T", "Tributacao=T\r\nValorISS=20.00"}},
         "-A chave \"VALORISS\" do lote não é conhecida no padrão de Campinas."},
        {{kAtividade, {"Versao=1", "Versao=2"}}, "-O lote de Campinas pede a versão 2 do padrão; o sistema escreve a versão 1."},
        {{kAtividade, {"NumeroRPS=000123", "NumeroRPS=12A"}}, "-O número do RPS \"12A\" do lote de Campinas não é um número."},
        {{kAtividade,
          {"INCLUIRSERVICO\r\nDiscriminacaoServico=Consult.|Consult.\r\nQuantidade=1\r\nValorUnitario=400.00\r\n"
           "ValorTotal=400.00\r\nSALVARSERVICO",
           ""}},
         "-O RPS do lote de Campinas deve ter de 1 a 25 itens de serviço; tem 0."},
        {{kAtividade, {"CidadeTomador=0006291", "CidadeTomador=0000000"}},
         "-A cidade do tomador \"São Paulo\" não tem o código SIAFI no cadastro de municípios: o padrão de Campinas pede a "
         "cidade do tomador por esse código."},
        {{kAtividade, {"DiscriminacaoServico=Consult.|Consult.", "DiscriminacaoServico="}},
         "-O serviço do RPS 123 de Campinas não tem discriminação: informe a descrição reduzida dos itens da nota."},
    };
    // startsWith is used because the schema refusal appends the validator's details after the
    // fixed prefix.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.recusa);
        // The first case passes no replacement, so the reference batch with its five-digit
        // activity code is converted as it is.
        const QString caminho = Lote(pasta, "tx2/campinas.txt", c.trocas);
        const QString recusa = Recusa([&] { TNFSeConversor::Converte(caminho, TNFSeCidades::fmCampinas, "Campinas"); });
        EXPECT_TRUE(recusa.startsWith(QString::fromUtf8(c.recusa))) << recusa.toStdString();
    }
    // A taker outside the city goes without registration; phones that do not
    // fit the city's eight digits go empty; no e-mail is written "-".
    const QByteArray xml = TNFSeConversor::Converte(
        Lote(pasta, "tx2/campinas.txt",
             {kAtividade,
              {"CidadeTomador=0006291", "CidadeTomador=0007107"},
              {"TelefoneTomador=33334444", "TelefoneTomador=988887777"},
              {"EmailTomador=contato@acao.com.br; fiscal@acao.com.br", "EmailTomador="}}),
        TNFSeCidades::fmCampinas, "Campinas");
    // Both an empty pair of tags and a self-closed tag are accepted, since either serialization
    // means an empty value.
    EXPECT_TRUE(xml.contains("<InscricaoMunicipalTomador></InscricaoMunicipalTomador>")
                || xml.contains("<InscricaoMunicipalTomador/>"))
        << xml.constData();
    EXPECT_TRUE(xml.contains("<TelefoneTomador></TelefoneTomador>") || xml.contains("<TelefoneTomador/>"));
    // An empty e-mail in the batch comes out as "-" and not as an empty element.
    EXPECT_EQ(Elemento(xml, "EmailTomador"), "-");
}

TEST(NFSeCampinas, RespostasDaCidadeLidasEConferidasPeloEsquema)
{
    // Each raw answer, without the SOAP envelope, is first checked against the city's schema, so
    // the fixtures used below are answers the city could really send.
    for (const QByteArray& resposta : {kEnvioAceito, kEnvioRecusado, kConsultaEmitida, kConsultaVazia, kConsultaRecusada}) {
        EXPECT_EQ(Recusa([&] { TNFSeEsquema::Valida(resposta, TNFSeCidades::fmCampinas, "Campinas"); }), QString())
            << resposta.left(80).constData();
    }
    // Each case fixes the state read, the protocol taken from NumeroLote, the joined message and
    // the count of notes found.
    struct {
        const char* nome;
        QByteArray resposta;
        TNFSeResposta::TSituacao situacao;
        const char* protocolo;
        const char* mensagem;
        int notas;
    } casos[] = {
        {"lote aceito", SoapCampinas("enviar", kEnvioAceito), TNFSeResposta::srAceita, "8904", "", 0},
        {"lote recusado", SoapCampinas("enviar", kEnvioRecusado), TNFSeResposta::srRecusada, "8904",
         "335-Numero do RPS deve ser subsequente ao anterior enviado.; 1409-Lote nao assinado", 0},
        {"lote de teste, sem número",
         SoapCampinas("testeEnviar", QByteArray(kEnvioAceito).replace("<NumeroLote>8904<", "<NumeroLote>0<")),
         TNFSeResposta::srAceita, "", "", 0},
        {"consulta com a NFS-e", SoapCampinas("consultarLote", kConsultaEmitida), TNFSeResposta::srEmitida, "8904", "", 1},
        {"consulta sem NFS-e", kConsultaVazia, TNFSeResposta::srAceita, "8904", "", 0},
        {"consulta recusada", SoapCampinas("consultarLote", kConsultaRecusada), TNFSeResposta::srRecusada, "8904",
         "1202-Prestador de Servicos nao encontrado no Cadastro Municipal (CCM).", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const TNFSeResposta r = TNFSeResposta::Le(c.resposta);
        EXPECT_EQ(r.Situacao, c.situacao);
        EXPECT_EQ(r.Protocolo, QString::fromUtf8(c.protocolo));
        EXPECT_EQ(r.Mensagem(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.Notas.size(), c.notas);
    }
    // The city declares its answers ISO-8859-1; out of the envelope they are
    // read as the text they are.
    const TNFSeResposta latin = TNFSeResposta::Le(SoapCampinas(
        "consultarLote", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                             + QByteArray(kConsultaRecusada).replace("nao encontrado", "não encontrado")));
    // The accented text comes through intact, although the envelope is UTF-8 and the inner answer
    // declares ISO-8859-1.
    EXPECT_EQ(latin.Mensagem(), "1202-Prestador de Servicos não encontrado no Cadastro Municipal (CCM).");
    const TNFSeResposta emitida = TNFSeResposta::Le(kConsultaEmitida);
    ASSERT_EQ(emitida.Notas.size(), 1);
    EXPECT_EQ(emitida.Notas[0].Numero, "51");
    EXPECT_EQ(emitida.Notas[0].CodigoVerificacao, "7c0a82a5");
    // DataEmissaoRPS arrives as 2026-11-03T00:00:00; DataDoTexto must turn it into the date alone.
    EXPECT_EQ(TNFSeRetorno::DataDoTexto(emitida.Notas[0].DataEmissao), QDate(2026, 11, 3));
    // The note keeps the city's ConsultaNFSe fragment as its XML; the send-and-query test later
    // finds the same fragment stored in NOTA.XMLNFE.
    EXPECT_TRUE(emitida.Notas[0].Xml.startsWith("<ConsultaNFSe>")) << emitida.Notas[0].Xml.constData();
    // The lote query, as the city's schema asks it.
    const QByteArray consulta = TNFSeCampinasLote::PedidoConsultaLote("11222333000181", "8904");
    EXPECT_EQ(Recusa([&] { TNFSeEsquema::Valida(consulta, TNFSeCidades::fmCampinas, "Campinas"); }), QString());
    EXPECT_EQ(Elemento(consulta, "CodCidade"), "6291");
    EXPECT_EQ(Elemento(consulta, "NumeroLote"), "8904");
    // A protocol with a non-digit character is refused before any request is built.
    EXPECT_EQ(Recusa([] { TNFSeCampinasLote::PedidoConsultaLote("11222333000181", "89-04"); }),
              "-O protocolo \"89-04\" não é um número de lote da prefeitura de Campinas.");
}

// No public source confirms an HTTPS address of either city: both are refused
// by name; Cubatão's message is not sent at all.
TEST(NFSeCampinas, SemEnderecoPublicoNadaSeEnvia)
{
    TNFSeConfiguracao configuracao;
    configuracao.Cidade = TNFSeCidades::PorIbge(QStringLiteral("3509502"));
    // Only homologation is set, and no server file is configured, so Endereco has no address to
    // return and refuses.
    configuracao.Homologacao = true;
    const TNFSeServico servico(A1(), configuracao);
    EXPECT_EQ(Recusa([&] { servico.Endereco(); }),
              "-Não há endereço do serviço de NFS-e de Campinas no ambiente de homologação.");
    // The same configuration switched to PorIbge("3513504") is refused when the service is
    // constructed, before any message exists.
    configuracao.Cidade = TNFSeCidades::PorIbge(QStringLiteral("3513504"));
    EXPECT_EQ(Recusa([&] { TNFSeServico(A1(), configuracao); }),
              "-O envio de NFS-e para Cubatão ainda não é feito pelo sistema.");
}

// Cubatão: the XML from the batch's own layout, checked for what the layout
// fixes.
TEST(NFSeCubatao, XmlDoLoteTx2EConferenciasDoLayout)
{
    QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath("nfse-cb-XXXXXX"));
    // No replacements: the plain reference batch must give the reference XML exactly in canonical
    // form.
    const QByteArray xml = TNFSeConversor::Converte(Lote(pasta, "tx2/cubatao.txt", {}), TNFSeCidades::fmCubatao, "Cubatão");
    EXPECT_EQ(Canonico(xml), Canonico(Le(Dados("xml/cubatao.xml"))));
    // With no schema for this layout, the converter's own format checks below are what refuse bad
    // fields.
    EXPECT_FALSE(TNFSeEsquema::PossuiEsquema(TNFSeCidades::fmCubatao));
    // Receivable titles, one group each, in the order given.
    const QByteArray comFaturas = TNFSeConversor::Converte(
        Lote(pasta, "tx2/cubatao.txt",
             {{"SALVARRPS\r\n", "SALVARRPS\r\nINCLUIRFATURA\r\nNumFatura=123/1\r\nVencimentoFatura=03/12/2026\r\n"
                                "ValorFatura=200.00\r\nSALVARFATURA\r\nINCLUIRFATURA\r\nNumFatura=123/2\r\n"
                                "VencimentoFatura=04/01/2027\r\nValorFatura=200.00\r\nSALVARFATURA\r\n"}}),
        TNFSeCidades::fmCubatao, "Cubatão");
    // Both invoices must come out in the order they were given, each in its own Fatura group
    // inside Faturas.
    EXPECT_TRUE(comFaturas.contains("<Faturas><Fatura><NumFatura>123/1</NumFatura><VencimentoFatura>03/12/2026"
                                    "</VencimentoFatura><ValorFatura>200.00</ValorFatura></Fatura><Fatura><NumFatura>123/2"))
        << comFaturas.constData();
    struct {
        QPair<QString, QString> troca;
        const char* recusa;
    } casos[] = {
        {{"CpfCnpjTomador=12.345.678/0001-95", "CpfCnpjTomador=123"},
         "-O campo CpfCnpjTomador \"123\" do RPS de Cubatão não está no formato do lote."},
        {{"DataEmissaoRt=03/11/2026", "DataEmissaoRt=31/11/2026"},
         "-O campo DataEmissaoRt \"31/11/2026\" do RPS de Cubatão não está no formato do lote."},
        {{"ValorUnitario=400.00", "ValorUnitario=4,00"},
         "-O campo ValorUnitario \"4,00\" do RPS de Cubatão não está no formato do lote."},
        {{"RazaoTomador=ACAO CONSULTORES LTDA", "RazaoTomador="}, "-O campo RazaoTomador \"\" do RPS de Cubatão está vazio."},
        {{"Irrf=0.00", "Irrf=0.00\r\nIss=8.00"}, "-A chave \"ISS\" do lote não é conhecida no padrão de Cubatão."},
    };
    // Unlike the Campinas cases, the whole message is compared, since these refusals carry no
    // validator details.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.recusa);
        const QString caminho = Lote(pasta, "tx2/cubatao.txt", {c.troca});
        EXPECT_EQ(Recusa([&] { TNFSeConversor::Converte(caminho, TNFSeCidades::fmCubatao, "Cubatão"); }),
                  QString::fromUtf8(c.recusa));
    }
}

// Campinas at the loopback city, with note 000101 of the RPS fixture.
class CampinasRoteiroTest : public NfseTest {
protected:
    // m_pasta is declared first and so is created before the body uses it; the old XDG_DATA_HOME
    // is saved before it is replaced and restored in the destructor.
    CampinasRoteiroTest() : m_xdgAntigo(qgetenv("XDG_DATA_HOME")), m_servidor(TCertificadoTeste::Instancia().CaPem())
    {
        // Pointing XDG_DATA_HOME at the temporary folder keeps whatever the code under test reads
        // from the user's data folder inside this test.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.path()));
        // The company, municipalities and product are set so that the lote gets a nine-digit
        // activity code, 620150100, that the city's schema accepts, and the company's CNPJ matches
        // the sender in the answers.
        m_banco.Execute({
            "Update AllEmpresas Set Cnpj = '11.222.333/0001-81', NomeEmpresa = 'Kova Serviços Ltda', Cnae = '6201500', "
            "OptanteSimples = '0', Telefone = '3232-1000' Where Pk_Empresas = 1",
            "Update AllMunicipio Set AliqIss = 5, CodIr = '6291'",
            "Update AllEndCliFor Set Fk_Pais = 1058",
            "Insert Into LfCodigoServico (Pk_CodigoServico, Descricao) Values ('620150100', 'Consultoria')",
            "Update FatProduto Set Fk_CodigoServico = '620150100' Where Pk_Produto = 'SRV1'",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        // This inserts note 000101, whose lote value is checked as 300.00 in the Assinatura string
        // in EnvioConsultaDoLoteELeituraDaNFSe.
        InsereNota({1, "000101", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV1", 2, 150, "Consultoria", 0, 15}}});
        // A short item description is set because the converter refuses an RPS without a service
        // discriminação.
        m_banco.Execute({"Update ItemPedidoNota Set DescricaoRed = 'Consultoria'"});

        const QString ini = m_pasta.filePath("nfseServidores.ini");
        QFile arquivo(ini);
        arquivo.open(QIODevice::WriteOnly);
        // Both environments point send and query at the loopback server with SOAP 1.1 and the
        // mensagemXml parameter, so the send and the query reach the same fake city whatever
        // environment is chosen.
        for (const char* ambiente : {"Homologacao", "Producao"}) {
            arquivo.write("[3509502-" + QByteArray(ambiente) + "]\nEnvio=" + m_servidor.Url("WsNFe2/LoteRps.jws").toUtf8()
                          + "\nSoap=1.1\nAcao=enviar\nOperacao=enviar\nNamespace=http://proces.wsnfe2.dsfnet.com.br\n"
                            "Parametro=mensagemXml\nConsulta="
                          + m_servidor.Url("WsNFe2/LoteRps.jws").toUtf8()
                          + "\nAcaoConsulta=consultarLote\nOperacaoConsulta=consultarLote\n\n");
        }
        arquivo.close();
        m_configuracao.Cidade = TNFSeCidades::PorIbge(QStringLiteral("3509502"));
        m_configuracao.Cnpj = QStringLiteral("11222333000181");
        // The registration is given with punctuation; the lote carries it as 012345678, as the
        // send test checks.
        m_configuracao.InscricaoMunicipal = QStringLiteral("1.234.567-8");
        // The loopback server's certificate is trusted through the test CA it was created with.
        m_configuracao.ArquivoCa = m_servidor.CaConfiavel();
        m_configuracao.ArquivoServidores = ini;
        m_configuracao.PastaLog = m_pasta.filePath("NFSe/Log");
        m_configuracao.SegundosTotal = 20;
    }

    ~CampinasRoteiroTest() override { qputenv("XDG_DATA_HOME", m_xdgAntigo); }

    TNFSeEnvio::TResultado Envia()
    {
        // A new service and sender are built on each call, so changes to m_configuracao or to the
        // server's answers take effect on the next send; log lines go to m_memo.
        TNFSeServico servico(A1(), m_configuracao);
        TNFSeEnvio envio(servico, [this](const QString& l) { m_memo << l; });
        return envio.EnviaNota(1, QStringLiteral("000101"));
    }

    TNFSeRetorno::TResultado LeRetorno()
    {
        // The protocol stored by the last send is read back from NOTAELETRONICA; with no row,
        // value() yields empty QVariants instead of failing.
        const auto linha = kxsql::Select(m_banco.Connection(),
                                         "SELECT PK_NOTAELETRONICA, PROTOCOLOLOTE FROM NOTAELETRONICA WHERE FK_PEDIDONOTA = 1");
        TNFSeRetorno::TLinha l;
        l.PedidoNota = 1;
        l.Numero = QStringLiteral("000101");
        l.DataEmissao = QDate(2026, 11, 3);
        l.PkNotaEletronica = kxsql::Key(linha.value(0).value(0));
        l.Protocolo = kxsql::Text(linha.value(0).value(1)).trimmed();
        TNFSeServico servico(A1(), m_configuracao);
        // The first two callbacks feed m_memo and the third collects the warnings shown to the
        // user in m_avisos, which the refusal test expects to hold exactly one entry.
        TNFSeRetorno retorno(
            3509502, [this](const QString& t) { m_memo << t; }, [this](const QString& t) { m_memo << t; },
            [this](const QString& t) { m_avisos << t; });
        return retorno.Consulta(servico, l);
    }

    QStringList Guardado()
    {
        const auto linhas = kxsql::Select(m_banco.Connection(),
                                          "SELECT PROTOCOLOLOTE, NUMERONFE, CODVERIFICACAO FROM NOTAELETRONICA "
                                          "WHERE FK_PEDIDONOTA = 1");
        QStringList textos;
        // Only the first row is read: an empty list means no row was stored, and a null column
        // shows as "null" so that a stored protocol without a note number can be told apart.
        for (const QVariant& v : linhas.value(0))
            textos << (v.isNull() ? QStringLiteral("null") : v.toString().trimmed());
        return textos;
    }

    // The message as the city received it, out of its escaped parameter.
    QByteArray Recebido(const char* acao) const
    {
        // The loopback server keeps the last request per action; the lote travels escaped inside
        // mensagemXml.
        QByteArray mensagem = Elemento(m_servidor.UltimoPedido(QString::fromLatin1(acao)), "mensagemXml");
        // &amp; is undone last so that an escaped entity such as &amp;lt; becomes &lt; and is not
        // turned into a "<" by mistake.
        mensagem.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        return mensagem;
    }

    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("nfse-cp-XXXXXX")};
    QByteArray m_xdgAntigo;
    kovateste::TSoapServidorTeste m_servidor;
    TNFSeConfiguracao m_configuracao;
    QStringList m_memo;
    QStringList m_avisos;
};

TEST_F(CampinasRoteiroTest, EnvioConsultaDoLoteELeituraDaNFSe)
{
    // The server is told in advance which raw answer to give for the enviar action.
    m_servidor.RespondeBruto(QStringLiteral("enviar"), SoapCampinas("enviar", kEnvioAceito));
    // erProtocolo means the lote was accepted and only its protocol is stored; note number and
    // verification code stay null until the query.
    EXPECT_EQ(Envia(), TNFSeEnvio::erProtocolo);
    EXPECT_EQ(Guardado(), (QStringList{"8904", "null", "null"}));
    EXPECT_TRUE(m_memo.contains("Protocolo NFS-e: 8904"));
    // The lote as it left: the city's schema, the RPS's Assinatura, the signature.
    const QByteArray lote = Recebido("enviar");
    EXPECT_EQ(Recusa([&] { TNFSeEsquema::Valida(lote, TNFSeCidades::fmCampinas, "Campinas"); }), QString());
    EXPECT_EQ(Elemento(lote, "NumeroRPS"), "101");
    EXPECT_EQ(Elemento(lote, "InscricaoMunicipalPrestador"), "012345678");
    EXPECT_EQ(Elemento(lote, "CodigoAtividade"), "620150100");
    // The expected chain is built by hand from the fixture: registration 00012345678, RPS
    // 000000000101, 300.00 as 000000000030000, no deductions, activity 0620150100 and the taker's
    // CNPJ.
    EXPECT_EQ(Elemento(lote, "Assinatura"),
              TNFSeCampinasLote::HashAssinatura("00012345678NF   00000000010120261103T NN000000000030000000000000000000"
                                                "062015010012345678000195"));
    EXPECT_EQ(VerificaAssinatura(m_pasta.path(), lote, "envio"), 0);

    // The lote query by the lote number, read as Campinas reads it.
    m_memo.clear();
    m_servidor.RespondeBruto(QStringLiteral("consultarLote"), SoapCampinas("consultarLote", kConsultaEmitida));
    // After the query the note number and verification code from the answer are stored next to the
    // same protocol.
    EXPECT_EQ(LeRetorno(), TNFSeRetorno::rrEmitida);
    EXPECT_EQ(Guardado(), (QStringList{"8904", "51", "7c0a82a5"}));
    EXPECT_TRUE(m_memo.contains("NFS-e Número: 51"));
    EXPECT_TRUE(m_avisos.isEmpty());
    const QByteArray consulta = Recebido("consultarLote");
    EXPECT_EQ(Elemento(consulta, "NumeroLote"), "8904");
    EXPECT_EQ(Recusa([&] { TNFSeEsquema::Valida(consulta, TNFSeCidades::fmCampinas, "Campinas"); }), QString());
    const QString xml =
        kxsql::Text(kxsql::Select(m_banco.Connection(), "SELECT XMLNFE FROM NOTA WHERE PK_PEDIDONOTA = 1").value(0).value(0));
    EXPECT_TRUE(xml.startsWith("<ConsultaNFSe>")) << xml.toStdString();
    // The emission date stored is the one the city returned in the query.
    const auto emissao = kxsql::Select(m_banco.Connection(), "SELECT DTEMISSAONFE FROM NOTAELETRONICA").value(0).value(0);
    EXPECT_EQ(emissao.toDate(), QDate(2026, 11, 3));
}

TEST_F(CampinasRoteiroTest, RecusasDaCidadeNadaGuardamEAvisam)
{
    // A refused lote stores nothing; the city's reasons reach the memo.
    m_servidor.RespondeBruto(QStringLiteral("enviar"), SoapCampinas("enviar", kEnvioRecusado));
    // A refused send stores no row, so Guardado returns an empty list.
    EXPECT_EQ(Envia(), TNFSeEnvio::erRecusada);
    EXPECT_TRUE(Guardado().isEmpty());
    EXPECT_EQ(m_memo.last(), "Motivo: 335-Numero do RPS deve ser subsequente ao anterior enviado.; 1409-Lote nao assinado");

    // A lote the city refuses at the query: reported, the row kept (Campinas
    // never deletes it), the box shown once.
    m_servidor.RespondeBruto(QStringLiteral("enviar"), SoapCampinas("enviar", kEnvioAceito));
    // A fresh accepted send creates the row that the later queries read; ASSERT stops here, since
    // without it the remaining checks would read nothing.
    ASSERT_EQ(Envia(), TNFSeEnvio::erProtocolo);
    m_memo.clear();
    m_servidor.RespondeBruto(QStringLiteral("consultarLote"), SoapCampinas("consultarLote", kConsultaRecusada));
    EXPECT_EQ(LeRetorno(), TNFSeRetorno::rrRecusada);
    EXPECT_TRUE(m_memo.contains("1202-Prestador de Servicos nao encontrado no Cadastro Municipal (CCM)."));
    EXPECT_EQ(m_avisos, QStringList{TNFSeRetorno::MsgAvisoErro});
    EXPECT_EQ(Guardado(), (QStringList{"8904", "null", "null"}));
    // Not yet processed: only reported.
    m_servidor.RespondeBruto(QStringLiteral("consultarLote"), SoapCampinas("consultarLote", kConsultaVazia));
    // An empty note list leaves the row as it was, and no note number is stored.
    EXPECT_EQ(LeRetorno(), TNFSeRetorno::rrEmProcessamento);
    EXPECT_EQ(Guardado(), (QStringList{"8904", "null", "null"}));

    // A note whose service code the city's schema refuses is not sent.
    const int pedidos = m_servidor.TotalPedidos();
    // The stored row is deleted first so the note can be sent again, and the product is given the
    // five-digit code the city's schema refuses.
    m_banco.Execute({"Delete From NotaEletronica", "Update FatProduto Set Fk_CodigoServico = '02917' Where Pk_Produto = 'SRV1'"});
    EXPECT_TRUE(Recusa([this] { Envia(); }).startsWith("-O XML do lote de Campinas não passou na validação do esquema"));
    EXPECT_EQ(m_servidor.TotalPedidos(), pedidos);
    EXPECT_TRUE(Guardado().isEmpty());
}

} // namespace

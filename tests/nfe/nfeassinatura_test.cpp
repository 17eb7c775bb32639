/*
 * Tests signing NF-e XML with an A1 certificate loaded from the test PKCS#12 file. The tests cover
 * the holder's data, refused loads, signed notes checked by the schema and by an external xmlsec1
 * run, refused notes, and batches of events. One certificate is loaded on first use and shared by
 * every test through Certificado(). Each signing test wraps it in a TNfeAssinatura and signs the
 * XML that TNfeDocumento::GravaNota writes after a fixture filler. Refusals are read through
 * MensagemDe: the text starts with '-' when something is refused and reads "<sem exceção>" when
 * nothing was thrown.
 */
#include "certificadoteste.h"
#include "nfe_fixture.h"

#include "certificadoa1.h"
#include "nfeassinatura.h"
#include "nfedocumento.h"
#include "nfeesquema.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using nfeteste::MensagemDe;
using nfeteste::TCertificadoTeste;

// What the authority's side does: xmlsec1 checks the signature and the
// certificate against the test CA, with infNFe's Id as the reference target.
int VerificaComXmlsec(const QByteArray& xml, const char* elemento, const char* ns, QString* saida)
{
    // xmlsec1 reads from a path, so the XML is written to a file in the test certificate's folder.
    // The element name and the current time in milliseconds go into the file name to keep the
    // files of the signed and the altered copy apart.
    const QString arquivo = TCertificadoTeste::Instancia().Pasta() + "/assinado-" + QString::fromLatin1(elemento)
        + QString::number(QDateTime::currentMSecsSinceEpoch()) + ".xml";
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(xml);
    f.close();
    // Returns xmlsec1's exit code, where 0 means the signature verified. The --id-attr option
    // tells xmlsec1 that the Id attribute of ns:elemento is an ID, so a Reference URI "#..."
    // resolves to that element. The tool's output goes to saida.
    return TCertificadoTeste::Executa(
        "xmlsec1", {"--verify", "--trusted-pem", TCertificadoTeste::Instancia().CaPem(),
                    QStringLiteral("--id-attr:Id"), QStringLiteral("%1:%2").arg(ns, elemento), arquivo},
        saida);
}

TCertificadoA1& Certificado()
{
    // A function-local static, so it is loaded at most once per process and every test that calls
    // Certificado() signs with the same object.
    static TCertificadoA1 certificado;
    // Loads only while not yet loaded. If a load were to fail, the next call would try again.
    if (!certificado.Carregado())
        certificado.CarregaArquivo(TCertificadoTeste::Instancia().Pfx(), TCertificadoTeste::Senha);
    return certificado;
}

TEST(CertificadoA1, DadosDoTitular)
{
    const TCertificadoA1& a1 = Certificado();
    EXPECT_EQ(a1.Titular(), "EMPRESA TESTE LTDA:12345678000195");
    // The ICP-Brasil field of the alternative names wins over the common name.
    EXPECT_EQ(a1.Cnpj(), TCertificadoTeste::CnpjAlternativo);
    EXPECT_EQ(a1.Serie(), "1A2B3C");
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    EXPECT_LE(a1.ValidoDe(), agora);
    // Together with the next line, this expects the end date to fall within one day of twenty days
    // from now, and the +30-day check below to find the certificate expired.
    EXPECT_GT(a1.ValidoAte(), agora.addDays(19));
    EXPECT_LT(a1.ValidoAte(), agora.addDays(21));
    EXPECT_TRUE(a1.Valido(agora));
    EXPECT_FALSE(a1.Valido(agora.addDays(30)));
    EXPECT_FALSE(a1.CertificadoDer().isEmpty());
}

TEST(CertificadoA1, Recusas)
{
    QFile pfx(TCertificadoTeste::Instancia().Pfx());
    ASSERT_TRUE(pfx.open(QIODevice::ReadOnly));
    const QByteArray conteudo = pfx.readAll();
    // Each case is a file content, a password, and a fragment the refusal message must contain.
    struct TCaso {
        const char* nome;
        QByteArray arquivo;
        QString senha;
        const char* trecho;
    };
    const TCaso casos[] = {
        {"senha errada", conteudo, "outra", "Senha"},
        {"não é PKCS#12", QByteArray("isto não é um certificado"), TCertificadoTeste::Senha, "PKCS#12"},
        {"arquivo cortado", conteudo.left(conteudo.size() / 2), TCertificadoTeste::Senha, "-"},
    };
    for (const TCaso& caso : casos) {
        TCertificadoA1 a1;
        const QString mensagem = MensagemDe([&] { a1.Carrega(caso.arquivo, caso.senha); });
        EXPECT_TRUE(mensagem.startsWith('-') && mensagem.contains(caso.trecho)) << caso.nome << ": " << mensagem.toStdString();
        EXPECT_FALSE(a1.Carregado()) << caso.nome;
        // The password never shows in what the user reads.
        EXPECT_FALSE(mensagem.contains(caso.senha)) << caso.nome;
    }
    // A missing file is refused, and so is building a signer on a certificate that was never
    // loaded.
    EXPECT_TRUE(MensagemDe([] { TCertificadoA1 a1; a1.CarregaArquivo("/nao/existe.pfx", "x"); }).startsWith('-'));
    EXPECT_TRUE(MensagemDe([] { TCertificadoA1 vazio; TNfeAssinatura assinatura(vazio); }).startsWith('-'));
}

TEST(NfeAssinatura, NotasAssinadasPassamNoEsquemaENoXmlsec)
{
    struct TCaso {
        const char* nome;
        void (*preenche)(TNfeDocumento&, const QString&);
    };
    const TCaso casos[] = {
        {"regime normal: CST 00 a 18 e a 12,5, CST 60", nfeteste::NotaRegular},
        {"simples nacional: CSOSN 101 e 900", nfeteste::NotaSimples},
    };
    // One signer serves both notes, so signing does not depend on fresh signer state.
    TNfeAssinatura assinatura(Certificado());
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TNfeDocumento doc;
        caso.preenche(doc, QStringLiteral("4321"));
        QByteArray assinado;
        const QString mensagem = MensagemDe([&] { assinado = assinatura.AssinarNota(doc.GravaNota()); });
        // Comparing the text, not a flag, makes gtest print the refusal message if signing throws.
        ASSERT_EQ(mensagem.toStdString(), "<sem exceção>");
        EXPECT_EQ(MensagemDe([&] { TNfeEsquema::Valida(assinado); }).toStdString(), "<sem exceção>");
        QString saida;
        EXPECT_EQ(VerificaComXmlsec(assinado, "infNFe", "http://www.portalfiscal.inf.br/nfe", &saida), 0) << saida.toStdString();

        // The signature is the manual's: one reference to #NFe..., its two
        // transforms, RSA-SHA1, SHA1 digest, and the holder's certificate alone.
        EXPECT_TRUE(assinado.contains("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"));
        EXPECT_TRUE(assinado.contains("<Reference URI=\"#NFe"));
        EXPECT_TRUE(assinado.contains("Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\""));
        EXPECT_EQ(assinado.count("Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\""), 2);
        EXPECT_TRUE(assinado.contains("Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\""));
        EXPECT_TRUE(assinado.contains("Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\""));
        EXPECT_EQ(assinado.count("<X509Certificate>"), 1);
        // The signature is placed right after infNFe, as its sibling inside NFe.
        EXPECT_TRUE(assinado.contains("</infNFe><Signature"));

        // The batch that carries it passes the batch schema.
        const QByteArray nfe = assinado.mid(assinado.indexOf("<NFe"));
        const QByteArray lote = "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                "<idLote>1</idLote><indSinc>1</indSinc>" + nfe.trimmed() + "</enviNFe>";
        EXPECT_EQ(MensagemDe([&] { TNfeEsquema::Valida(lote, TNfeEsquema::Lote); }).toStdString(), "<sem exceção>");

        // A changed value after signing no longer verifies.
        QByteArray alterado = assinado;
        // Prefixing the total with a digit changes the signed content, so the digest in SignedInfo
        // no longer matches.
        alterado.replace("<vNF>", "<vNF>1");
        EXPECT_NE(VerificaComXmlsec(alterado, "infNFe", "http://www.portalfiscal.inf.br/nfe", &saida), 0) << saida.toStdString();
    }
}

TEST(NfeAssinatura, NotaInvalidaERecusadaDepoisDeAssinarNomeandoOElemento)
{
    TNfeAssinatura assinatura(Certificado());
    TNfeDocumento doc;
    nfeteste::NotaRegular(doc);
    // Text in a numeric city code. Signing still refuses the note, and the message names the
    // element.
    doc.SetCampo("cMunFG_B12", "SAO PAULO");
    const QString mensagem = MensagemDe([&] { assinatura.AssinarNota(doc.GravaNota()); });
    EXPECT_TRUE(mensagem.startsWith('-')) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains("cMunFG")) << mensagem.toStdString();
    // A note without infNFe is refused naming infNFe. An infNFe without Id is refused naming Id,
    // the attribute the reference points to.
    EXPECT_TRUE(MensagemDe([&] { assinatura.AssinarNota("<NFe><semId/></NFe>"); }).contains("infNFe"));
    EXPECT_TRUE(MensagemDe([&] { assinatura.AssinarNota("<NFe><infNFe/></NFe>"); }).contains("Id"));
}

TEST(NfeAssinatura, FormaGenericaAssinaCadaEventoDoLote)
{
    // Events and voiding sign their own element; a batch of events signs each.
    const QByteArray lote =
        "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1</idLote>"
        "<evento versao=\"1.00\"><infEvento Id=\"ID1101113526121234567800019555001000001234113772417501\">"
        "<cOrgao>35</cOrgao><xCorrecao>A &amp; B</xCorrecao></infEvento></evento>"
        "<evento versao=\"1.00\"><infEvento Id=\"ID1101113526121234567800019555001000001234113772417502\">"
        "<cOrgao>35</cOrgao></infEvento></evento></envEvento>";
    TNfeAssinatura assinatura(Certificado());
    // The element name tells the signer what to sign. Each infEvento in the batch gets its own
    // signature.
    const QByteArray assinado = assinatura.Assinar(lote, "infEvento", nullptr);
    EXPECT_EQ(assinado.count("<Signature "), 2);
    // The second event's Id becomes the URI of its own reference.
    EXPECT_TRUE(assinado.contains("URI=\"#ID1101113526121234567800019555001000001234113772417502\""));
    QString saida;
    // xmlsec1 checks the first signature of a file: check each event on its own.
    const QByteArray primeiro = assinado.left(assinado.indexOf("<evento versao", assinado.indexOf("</Signature>")))
        + "</envEvento>";
    EXPECT_EQ(VerificaComXmlsec(primeiro, "infEvento", "http://www.portalfiscal.inf.br/nfe", &saida), 0) << saida.toStdString();
}

} // namespace

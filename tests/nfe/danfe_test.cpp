// The DANFE drawn from the authorised XML: what a reader of the PDF finds
// (key in groups of four, recipient, items, the test-environment phrase),
// the key's bar code as a scanner reads it, and the pages of a long note.
#include "danfe.h"

#include "danfe_dados.h"

#include "nfe_fixture.h"
#include "nfechaveacesso.h"
#include "poppler.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using nfeteste::ChaveDaNota;
using nfeteste::NotaAutorizada;
using nfeteste::TextoPdf;
using nfeteste::TNotaXml;

// What zbarimg reads in a PNG; empty when it reads nothing.
QString LeCodigoBarras(const QString& png)
{
    // Without zbarimg the test fails with an install hint and returns empty, so the comparison
    // with the key fails too.
    if (QStandardPaths::findExecutable("zbarimg").isEmpty()) {
        ADD_FAILURE() << "zbarimg não encontrado: instale o pacote zbar-tools";
        return {};
    }
    QProcess processo;
    // --raw prints only the decoded data, -q drops the summary, and the -S flags turn off every
    // symbology except Code 128.
    processo.start("zbarimg", {"--raw", "-q", "-Sdisable", "-Scode128.enable", png});
    processo.waitForFinished(60000);
    // The output is trimmed, so zbarimg's trailing newline does not spoil the comparison with the
    // key.
    return QString::fromLatin1(processo.readAllStandardOutput()).trimmed();
}

class DanfeTest : public ::testing::Test {
protected:
    QString Arquivo(const QString& nome) const { return QDir(m_pasta.path()).filePath(nome); }
    // Each test gets a fresh folder under the work directory, and each test names its own files in
    // it.
    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("danfe-XXXXXX")};
    const QString m_chave = ChaveDaNota();
};

// The sharing of an interstate sale to a final consumer prints in the tax
// totals, each amount under its own caption.
TEST_F(DanfeTest, InterstateSharingTotalsPrintUnderTheirCaptions)
{
    nfeteste::TNotaXml nota;
    // The three extra totals go in before vProd. The PDF must show each caption and its amount
    // with a decimal comma, for example 567.89 as "567,89".
    nota.totaisIcms = QStringLiteral("<vFCPUFDest>12.34</vFCPUFDest><vICMSUFDest>567.89</vICMSUFDest>"
                                     "<vICMSUFRemet>1.01</vICMSUFRemet>");
    TDanfe danfe;
    danfe.CarregaXml(NotaAutorizada(nota, m_chave));
    const QString pdf = Arquivo("partilha.pdf");
    danfe.ExportaPdf(pdf);
    const QString texto = TextoPdf(pdf);
    const struct {
        const char* rotulo;
        const char* valor;
    } totais[] = {{"V. ICMS UF REMET.", "1,01"}, {"V. FCP UF DEST.", "12,34"}, {"V. ICMS UF DEST.", "567,89"}};
    for (const auto& total : totais) {
        EXPECT_TRUE(texto.contains(QString::fromUtf8(total.rotulo))) << total.rotulo << "\n" << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(total.valor))) << total.valor;
    }
}

TEST_F(DanfeTest, AuthorisedTestNoteShowsKeyRecipientItemsAndThePhraseInThePdf)
{
    TDanfe danfe;
    danfe.CarregaXml(NotaAutorizada({}, m_chave));
    ASSERT_EQ(danfe.Chave(), m_chave);
    EXPECT_TRUE(danfe.Homologacao());
    // The three-item note fits on a single page.
    EXPECT_EQ(danfe.Paginas(), 1);

    const QString pdf = Arquivo("NFe1234.pdf");
    danfe.ExportaPdf(pdf);
    // Nothing but the finished file is left in the folder.
    EXPECT_EQ(QDir(m_pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"NFe1234.pdf"});

    const QString texto = TextoPdf(pdf);
    const QString formatada = TDanfe::ChaveFormatada(m_chave);
    // 44 digits in eleven groups of four have ten spaces between them, so the formatted key is 54
    // characters long.
    EXPECT_EQ(formatada.size(), 44 + 10);
    EXPECT_EQ(formatada.left(19), m_chave.left(4) + ' ' + m_chave.mid(4, 4) + ' ' + m_chave.mid(8, 4) + ' ' + m_chave.mid(12, 4));
    EXPECT_TRUE(texto.contains(formatada)) << texto.toStdString();
    // The escaped ampersand prints as the character, and nothing around it is lost.
    EXPECT_TRUE(texto.contains("CLIENTE & FILHOS LTDA")) << texto.toStdString();
    // The recipient's 14-digit CNPJ prints with its mask.
    EXPECT_TRUE(texto.contains("98.765.432/0001-98"));
    for (const char* item : {"PRODUTO 1", "PRODUTO 2", "PRODUTO 3"})
        EXPECT_TRUE(texto.contains(item)) << item;
    EXPECT_TRUE(texto.contains("1.234,50"));  // item value in the Brazilian format
    EXPECT_TRUE(texto.contains("617,25"));    // unit price without its trailing zeros
    EXPECT_TRUE(texto.contains("3.703,50"));  // note total
    EXPECT_TRUE(texto.contains("135260000012345"));
    EXPECT_TRUE(texto.contains("13/01/2027"));  // first instalment
    // The default environment "2" must print this phrase.
    EXPECT_TRUE(texto.contains("SEM VALOR FISCAL"));
    EXPECT_TRUE(texto.contains("PEDIDO 778"));
}

TEST_F(DanfeTest, ProductionNoteCarriesNoPhraseAndAChangedPhraseIsPrinted)
{
    struct TCaso {
        const char* tpAmb;
        QString frase;
        bool sempre;
        bool mostra;
    };
    // Each case gives the environment, the phrase, whether it prints in every environment, and
    // whether it must appear. In production the phrase is hidden unless SetFraseSempre is on, and
    // in the test environment the changed phrase prints.
    const TCaso casos[] = {
        {"1", QStringLiteral("SEM VALOR FISCAL"), false, false},
        {"2", QStringLiteral("SEM VALOR FISCAL / NF-E CANCELADA"), false, true},
        {"1", QStringLiteral("NF-E CANCELADA"), true, true},  // a voided production note
    };
    for (const TCaso& caso : casos) {
        TNotaXml nota;
        nota.tpAmb = caso.tpAmb;
        TDanfe danfe;
        danfe.CarregaXml(NotaAutorizada(nota, m_chave));
        danfe.SetFraseHomologacao(caso.frase);
        danfe.SetFraseSempre(caso.sempre);
        // The first and third cases share "amb1.pdf", so the third export overwrites the first one
        // after it has been read.
        const QString pdf = Arquivo(QStringLiteral("amb%1.pdf").arg(caso.tpAmb));
        danfe.ExportaPdf(pdf);
        const QString texto = TextoPdf(pdf);
        EXPECT_EQ(texto.contains(caso.frase), caso.mostra) << caso.tpAmb;
        if (caso.mostra) {
            // Every phrase shown in these cases contains "NF-E CANCELADA", so this confirms the
            // phrase that was set is the one drawn, not the default.
            EXPECT_TRUE(texto.contains("NF-E CANCELADA"));
        }
    }
}

TEST_F(DanfeTest, TheBarCodeReadsAsTheKeyInBothOrientations)
{
    for (TDanfe::TOrientacao orientacao : {TDanfe::TOrientacao::Retrato, TDanfe::TOrientacao::Paisagem}) {
        TDanfe danfe;
        danfe.CarregaXml(NotaAutorizada({}, m_chave));
        danfe.SetOrientacao(orientacao);
        const QImage pagina = danfe.Imagem(1, 300);
        // Pages are drawn at 300 dpi and must be wider than 2400 pixels in portrait and 3400 in
        // landscape, and the bar code on each must read exactly as the key.
        EXPECT_GT(pagina.width(), orientacao == TDanfe::TOrientacao::Retrato ? 2400 : 3400);
        const QString png = Arquivo("pagina.png");
        ASSERT_TRUE(pagina.save(png));
        EXPECT_EQ(LeCodigoBarras(png), m_chave);
    }
}

TEST_F(DanfeTest, LogoIsDrawnInTheIssuerBlockAndAMissingOneIsLeftOut)
{
    const QString arquivo = Arquivo("logo.png");
    QImage vermelho(120, 120, QImage::Format_RGB32);
    vermelho.fill(Qt::red);
    ASSERT_TRUE(vermelho.save(arquivo));
    // Counts pure red pixels in the top-left sixteenth of the page, where the issuer block and its
    // logo are drawn; a solid red 120-pixel logo at 100 dpi must give more than 1000.
    auto vermelhos = [](const QImage& pagina) {
        int n = 0;
        for (int y = 0; y < pagina.height() / 4; ++y)
            for (int x = 0; x < pagina.width() / 4; ++x)
                n += pagina.pixel(x, y) == qRgb(255, 0, 0);
        return n;
    };

    TDanfe danfe;
    danfe.CarregaXml(NotaAutorizada({}, m_chave));
    ASSERT_TRUE(danfe.CarregaLogotipo(arquivo));
    EXPECT_GT(vermelhos(danfe.Imagem(1, 100)), 1000);

    // A failed load returns false and also drops the logo loaded before it, so the next page shows
    // no red at all.
    EXPECT_FALSE(danfe.CarregaLogotipo(Arquivo("nao-existe.png")));
    EXPECT_EQ(vermelhos(danfe.Imagem(1, 100)), 0);
}

TEST_F(DanfeTest, BareSignedNoteIsDrawnWithoutProtocol)
{
    TNotaXml nota;
    nota.protocolo = false;
    TDanfe danfe;
    danfe.CarregaXml(NotaAutorizada(nota, m_chave));
    EXPECT_EQ(danfe.Chave(), m_chave);
    // Without protNFe the protocol field is empty, while the key is still read.
    EXPECT_TRUE(danfe.Campo("infProt/nProt").isEmpty());
    const QString pdf = Arquivo("semprot.pdf");
    danfe.ExportaPdf(pdf);
    EXPECT_TRUE(TextoPdf(pdf).contains("PRODUTO 3"));
}

TEST_F(DanfeTest, LongNoteContinuesOnNumberedPagesWithEveryItem)
{
    TNotaXml nota;
    // Seventy items with descriptions long enough to wrap onto two lines force at least two pages.
    nota.itens = 70;
    nota.descricaoLonga = QStringLiteral(" COM UMA DESCRICAO BEM MAIS LONGA QUE A COLUNA PARA OCUPAR DUAS LINHAS");
    TDanfe danfe;
    danfe.CarregaXml(NotaAutorizada(nota, m_chave));
    const int paginas = danfe.Paginas();
    ASSERT_GE(paginas, 2);
    const QString pdf = Arquivo("longa.pdf");
    danfe.ExportaPdf(pdf);
    // The page count that pdfinfo reports must equal Paginas.
    EXPECT_TRUE(Poppler("pdfinfo", {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(paginas))));

    QString todas;
    for (int p = 1; p <= paginas; ++p) {
        const QString texto = TextoPdf(pdf, p);
        // Every page repeats the formatted key and "FOLHA p/n", for example "FOLHA 1/2".
        EXPECT_TRUE(texto.contains(TDanfe::ChaveFormatada(m_chave))) << "página " << p;
        EXPECT_TRUE(texto.contains(QStringLiteral("FOLHA %1/%2").arg(p).arg(paginas))) << "página " << p;
        todas += texto;
    }
    // An item counts as printed if its code ends a line or its description is followed by a space;
    // either form is accepted.
    for (int i = 1; i <= 70; ++i)
        EXPECT_TRUE(todas.contains(QStringLiteral("P%1\n").arg(i)) || todas.contains(QStringLiteral("PRODUTO %1 ").arg(i)))
            << "item " << i;
    // The last item must land on the last page.
    EXPECT_TRUE(TextoPdf(pdf, paginas).contains("PRODUTO 70"));
}

TEST_F(DanfeTest, TextThatIsNoNoteIsRefused)
{
    // Broken XML, XML of some other document, and empty input.
    const QList<QByteArray> entradas = {
        "<nfeProc><protNFe/>",               // broken XML
        "<?xml version=\"1.0\"?><outro/>",  // XML of something else
        "",
    };
    for (const QByteArray& entrada : entradas) {
        TDanfe danfe;
        const QString mensagem = nfeteste::MensagemDe([&] { danfe.CarregaXml(entrada); });
        // The thrown message must start with '-'. After a refused load, ExportaPdf throws
        // EKxError, and no nada.pdf is ever written.
        EXPECT_TRUE(mensagem.startsWith('-')) << entrada.constData() << ": " << mensagem.toStdString();
        EXPECT_THROW(danfe.ExportaPdf(Arquivo("nada.pdf")), EKxError);
    }
    EXPECT_FALSE(QFile::exists(Arquivo("nada.pdf")));
}

}  // namespace

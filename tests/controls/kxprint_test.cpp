/*
 * Tests TKxPrint, a report printer laid out on a grid of character columns and lines. The tests
 * cover grid size by paper and orientation, alignment arithmetic, bold printing, PDF output, the
 * print preview dialog, and the Portuguese texts installed by TKxTraducao. TRelatorioTeste lets
 * each test supply the report body through Paginas. It records the current font each time
 * DesenhaTexto is reached and can throw there on request. PDFs are read back with pdftotext and
 * pdfinfo through the Poppler helper. Preview tests swap the dialog runner with SetPreviewRunner
 * and restore the previous runner afterwards.
 */
#include "kxprint.h"

#include "kxtraducao.h"
#include "poppler.h"
#include "testdatabase.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Points per millimetre: 72 points per inch over 25.4 mm per inch, about 2.835. It converts the
// report's millimetres to PDF coordinates.
constexpr double kPtPorMm = 72.0 / 25.4;

// Extracts the PDF's text as UTF-8 to standard output ("-"). pdftotext separates pages with form
// feeds, which MultiPageListingToPdf splits on.
QString PdfTexto(const QString& path)
{
    return Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
}

// Returns -1 when the pdfinfo output has no "Pages:" line.
int PdfPaginas(const QString& path)
{
    const QString info = Poppler(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Right edge of a word, in points from the page's left edge; -1 when absent.
double PdfFimPalavra(const QString& path, const QString& word)
{
    // The -bbox output lists each word with its box. The word is escaped so it matches literally,
    // only the first occurrence counts, and only xMax (capture 2) is returned.
    const QString html = Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>")
                                + QRegularExpression::escape(word) + QStringLiteral("</word>"));
    const QRegularExpressionMatch match = re.match(html);
    return match.hasMatch() ? match.captured(2).toDouble() : -1;
}

// Removes any earlier file of that name, so a test cannot pass on a previous run's output.
QString NovoPdf(const QString& name)
{
    QDir().mkpath(TKxTestDatabase::WorkDir());
    const QString path = QDir(TKxTestDatabase::WorkDir()).filePath(name + QStringLiteral(".pdf"));
    QFile::remove(path);
    return path;
}

// A report whose pages the test writes, and which records what reached the page.
class TRelatorioTeste : public TKxPrint {
public:
    // The report body, run by PrintReport; when it is empty, the report prints nothing.
    std::function<void(TRelatorioTeste&)> Paginas;
    QList<QFont> FontesDesenhadas;
    // When true, DesenhaTexto throws after recording the font, so a failing draw still leaves its
    // font in FontesDesenhadas.
    bool FalhaAoDesenhar = false;

protected:
    void PrintReport() override
    {
        if (Paginas)
            Paginas(*this);
    }
    void DesenhaTexto(double x, double y, const QString& text) override
    {
        FontesDesenhadas.append(CurrentFont());
        if (FalhaAoDesenhar)
            throw std::runtime_error("impressora fora do ar");
        TKxPrint::DesenhaTexto(x, y, text);
    }
};

// By default preview is on, paper is 1 and orientation is 0, which GridByPaperAndOrientation shows
// to be A4 portrait. A listing page holds 64 lines, and the base font is 8 pt, regular, in Courier
// New.
TEST(KxPrintTest, DefaultsAndBaseFont)
{
    TRelatorioTeste rel;
    EXPECT_TRUE(rel.Preview());
    EXPECT_EQ(rel.Paper(), 1);
    EXPECT_EQ(rel.Orientation(), 0);
    EXPECT_EQ(TKxPrint::LinesPerPage(), 64);
    EXPECT_EQ(rel.BaseFont().family(), QStringLiteral("Courier New"));
    EXPECT_DOUBLE_EQ(rel.BaseFont().pointSizeF(), 8.0);
    EXPECT_FALSE(rel.BaseFont().bold());
    EXPECT_FALSE(rel.BaseFont().italic());
    // Whatever stands in for a missing Courier New is fixed-pitch.
    EXPECT_TRUE(QFontInfo(rel.BaseFont()).fixedPitch()) << QFontInfo(rel.BaseFont()).family().toStdString();
    EXPECT_EQ(rel.CurrentFont(), rel.BaseFont());
}

TEST(KxPrintTest, GridByPaperAndOrientation)
{
    struct Case {
        int paper, orientation, colunas;
        double largura, altura;  // mm
    };
    const Case cases[] = {
        {1, 0, 120, 210.0, 297.0},
        {1, 1, 150, 297.0, 210.0},
        {2, 0, 120, 215.9, 279.4},
        {2, 1, 150, 279.4, 215.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paper " << c.paper << " orientation " << c.orientation);
        TRelatorioTeste rel;
        rel.SetPaper(c.paper);
        rel.SetOrientation(c.orientation);
        rel.CalculaGrade();
        EXPECT_NEAR(rel.ColX(c.colunas), c.largura, 0.05);
        EXPECT_NEAR(rel.ColWidth(), c.largura / c.colunas, 0.001);
        EXPECT_NEAR(rel.LineY(70), c.altura, 0.05);
        EXPECT_NEAR(rel.LineY(TKxPrint::LinesPerPage()), 64 * c.altura / 70, 0.05);
        // The last line listings use still lies on the page, with room below it.
        EXPECT_LT(rel.LineY(TKxPrint::LinesPerPage()), c.altura - 2 * rel.LineHeight());
    }
}

// TextX places text by alignment. Alignment 0 starts at ColX(col). Alignment 1 ends at the width's
// end minus 2% of the text's own width. Alignment 2 centres the text. A width of 0 means the
// text's own length in columns, so "ABCDE" spans 5 columns. Empty right-aligned text has zero
// width and lands at the width's end.
TEST(KxPrintTest, AlignmentWithinWidth)
{
    TRelatorioTeste rel;
    rel.CalculaGrade();
    const double w = 10 * rel.ColWidth();
    struct Case {
        const char* texto;
        int width, align;
    };
    const Case cases[] = {
        {"ABC", 10, 0}, {"ABC", 10, 1}, {"ABC", 10, 2}, {"ABCDE", 0, 1}, {"ABCDE", 0, 2}, {"", 10, 1},
    };
    for (const Case& c : cases) {
        const QString texto = QString::fromLatin1(c.texto);
        SCOPED_TRACE(testing::Message() << c.texto << " width " << c.width << " align " << c.align);
        const double t = rel.TextWidth(texto);
        const double x = rel.ColX(7);
        const double largura = c.width ? w : texto.size() * rel.ColWidth();
        const double esperado = c.align == 1 ? x + largura - t - 0.02 * t : c.align == 2 ? x + (largura - t) / 2 : x;
        EXPECT_NEAR(rel.TextX(7, texto, c.width, c.align), esperado, 1e-9);
    }
    // Right aligned text ends short of the width's end by 2% of its own width.
    const double t = rel.TextWidth(QStringLiteral("ABC"));
    EXPECT_GT(t, 0.0);
    EXPECT_NEAR(rel.TextX(0, QStringLiteral("ABC"), 10, 1) + t, w - 0.02 * t, 1e-9);
    // The wider the font, the wider the text.
    QFont grande = rel.BaseFont();
    grande.setPointSize(16);
    rel.SetCurrentFont(grande);
    // Doubling the size from 8 to 16 pt must double the width to within 5%.
    EXPECT_NEAR(rel.TextWidth(QStringLiteral("ABC")), 2 * t, 0.05 * t);
}

TEST(KxPrintTest, AlignedTextLandsWhereTextXSaysInThePdf)
{
    TRelatorioTeste rel;
    rel.Paginas = [](TRelatorioTeste& r) {
        r.PrintText(10, 10, QStringLiteral("DIREITA"), 20, TKxPrint::alDireita);
        r.PrintText(12, 10, QStringLiteral("ESQUERDA"), 20, TKxPrint::alEsquerda);
        r.PrintText(14, 10, QStringLiteral("CENTRO"), 20, TKxPrint::alCentro);
    };
    const QString pdf = NovoPdf(QStringLiteral("kxprint_alinhamento"));
    rel.ExecutePdf(pdf);
    rel.CalculaGrade();
    const double tolerancia = 0.1;  // points; the 2% step is 0.67 pt here
    const double larguraFim = (rel.ColX(30) - 0.02 * rel.TextWidth(QStringLiteral("DIREITA"))) * kPtPorMm;
    EXPECT_NEAR(PdfFimPalavra(pdf, QStringLiteral("DIREITA")), larguraFim, tolerancia);
    const QString centro = QStringLiteral("CENTRO");
    EXPECT_NEAR(PdfFimPalavra(pdf, centro),
                (rel.TextX(10, centro, 20, TKxPrint::alCentro) + rel.TextWidth(centro)) * kPtPorMm, tolerancia);
    const QString esquerda = QStringLiteral("ESQUERDA");
    EXPECT_NEAR(PdfFimPalavra(pdf, esquerda), (rel.ColX(10) + rel.TextWidth(esquerda)) * kPtPorMm, tolerancia);
}

TEST(KxPrintTest, BoldPrintRestoresTheCurrentFont)
{
    // Runs twice, the second time with every draw throwing. Both texts must still reach
    // DesenhaTexto and ExecutePdf must return normally. During the bold draw the font is the
    // current font's family and size in bold, and afterwards the current font is back to the
    // italic 11 pt one.
    for (bool falha : {false, true}) {
        SCOPED_TRACE(falha ? "falha ao desenhar" : "sem falha");
        TRelatorioTeste rel;
        rel.FalhaAoDesenhar = falha;
        QFont atual = rel.BaseFont();
        atual.setPointSize(11);
        atual.setItalic(true);
        QFont durante;
        QFont depois;
        rel.Paginas = [&](TRelatorioTeste& r) {
            r.SetCurrentFont(atual);
            r.PrintTextBold(5, 5, QStringLiteral("NEGRITO"));
            depois = r.CurrentFont();
            r.PrintText(6, 5, QStringLiteral("NORMAL"));
        };
        rel.ExecutePdf(NovoPdf(QStringLiteral("kxprint_negrito")));
        ASSERT_EQ(rel.FontesDesenhadas.size(), 2);
        durante = rel.FontesDesenhadas.at(0);
        // The current font's family and size, the base font's style, plus bold.
        EXPECT_TRUE(durante.bold());
        EXPECT_FALSE(durante.italic());
        EXPECT_EQ(durante.family(), atual.family());
        EXPECT_DOUBLE_EQ(durante.pointSizeF(), 11.0);
        EXPECT_EQ(depois, atual);
        EXPECT_EQ(rel.FontesDesenhadas.at(1), atual);
    }
    // Outside a run nothing reaches a page, and the font still comes back.
    TRelatorioTeste rel;
    rel.PrintTextBold(1, 1, QStringLiteral("X"));
    EXPECT_EQ(rel.CurrentFont(), rel.BaseFont());
    EXPECT_FALSE(rel.CurrentFont().bold());
}

TEST(KxPrintTest, MultiPageListingToPdf)
{
    TRelatorioTeste rel;
    rel.SetOrientation(1);
    const int itens = 150;
    rel.Paginas = [itens](TRelatorioTeste& r) {
        int linha = 3;
        r.PrintTextBold(linha, 40, QStringLiteral("Listagem de Itens"));
        r.DrawLine(linha + 1, 0, linha + 1, 150);
        linha += 2;
        for (int i = 1; i <= itens; ++i) {
            r.PrintText(linha, 3, QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')));
            r.PrintText(linha, 140, QStringLiteral("Ação %1").arg(i), 10, TKxPrint::alDireita);
            if (++linha > TKxPrint::LinesPerPage() && i < itens) {
                r.NewPage();
                linha = 1;
            }
        }
    };
    const QString pdf = NovoPdf(QStringLiteral("kxprint_listagem"));
    rel.ExecutePdf(pdf);
    EXPECT_FALSE(rel.Imprimindo());
    // 60 items on the first page, 64 on each following one.
    EXPECT_EQ(PdfPaginas(pdf), 3);
    const QString texto = PdfTexto(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Listagem de Itens")));
    for (int i : {1, 60, 61, 124, 125, 150}) {
        EXPECT_TRUE(texto.contains(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')))) << i;
        EXPECT_TRUE(texto.contains(QStringLiteral("Ação %1").arg(i))) << i;
    }
    // pdftotext may leave an empty piece after the final form feed, hence at least three pieces
    // rather than exactly three.
    const QStringList paginas = texto.split(QLatin1Char('\f'));
    ASSERT_GE(paginas.size(), 3);
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("Item 060")));
    EXPECT_FALSE(paginas.at(0).contains(QStringLiteral("Item 061")));
    EXPECT_TRUE(paginas.at(1).contains(QStringLiteral("Item 061")));
    EXPECT_TRUE(paginas.at(2).contains(QStringLiteral("Item 150")));
}

// An exception from the report body reaches the ExecutePdf caller, and Imprimindo is false again
// afterwards.
TEST(KxPrintTest, ReportFailureReachesThePdfCaller)
{
    TRelatorioTeste rel;
    rel.Paginas = [](TRelatorioTeste&) { throw std::runtime_error("sem dados"); };
    EXPECT_THROW(rel.ExecutePdf(NovoPdf(QStringLiteral("kxprint_falha"))), std::runtime_error);
    EXPECT_FALSE(rel.Imprimindo());
}

// The runner stands in for running the dialog. It shows the dialog, waits 50 ms, reads the preview
// widget's page count, closes the dialog and returns 0. The body's run count is only required to
// be at least one.
TEST(KxPrintTest, PreviewRendersThePagesAndAllowsPrinting)
{
    TRelatorioTeste rel;
    int execucoes = 0;
    rel.Paginas = [&execucoes](TRelatorioTeste& r) {
        ++execucoes;
        r.PrintText(5, 5, QStringLiteral("Primeira"));
        r.NewPage();
        r.PrintText(5, 5, QStringLiteral("Segunda"));
    };
    int paginas = -1;
    bool maximizada = false;
    const TKxPrint::TPreviewRunner anterior = TKxPrint::SetPreviewRunner([&](QPrintPreviewDialog* dialog) {
        maximizada = dialog->windowState().testFlag(Qt::WindowMaximized);
        dialog->show();
        QTest::qWait(50);
        if (auto* widget = dialog->findChild<QPrintPreviewWidget*>())
            paginas = widget->pageCount();
        dialog->close();
        return 0;
    });
    rel.Execute();
    TKxPrint::SetPreviewRunner(anterior);
    EXPECT_TRUE(maximizada);
    EXPECT_GE(execucoes, 1);
    EXPECT_EQ(paginas, 2);
    EXPECT_FALSE(rel.Imprimindo());
}

// The preview opens readable and in Portuguese: titled so, most of the
// screen, the page as wide as the window, the toolkit's buttons translated.
TEST(KxPrintTest, PreviewOpensReadableAndInPortuguese)
{
    // The translation is installed before the dialog is built, so the toolkit's texts come out in
    // Portuguese. All action texts are collected and checked for the Portuguese labels and the
    // absence of the English ones. The dialog must cover at least 80% of the screen's available
    // area in both directions and fit the page to the window's width.
    TKxTraducao::Instala();
    TRelatorioTeste rel;
    rel.Paginas = [](TRelatorioTeste& r) { r.PrintText(5, 5, QStringLiteral("Texto")); };
    QString titulo;
    QStringList textos;
    QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
    QSize tamanho;
    QSize area;
    const TKxPrint::TPreviewRunner anterior = TKxPrint::SetPreviewRunner([&](QPrintPreviewDialog* dialog) {
        titulo = dialog->windowTitle();
        tamanho = dialog->size();
        area = dialog->screen()->availableGeometry().size();
        dialog->show();
        QTest::qWait(50);
        for (const QAction* action : dialog->findChildren<QAction*>())
            if (!action->text().isEmpty())
                textos << action->text();
        if (auto* widget = dialog->findChild<QPrintPreviewWidget*>())
            zoom = widget->zoomMode();
        dialog->close();
        return 0;
    });
    rel.Execute();
    TKxPrint::SetPreviewRunner(anterior);
    EXPECT_EQ(titulo, QStringLiteral("Visualização da Impressão"));
    EXPECT_EQ(zoom, QPrintPreviewWidget::FitToWidth);
    EXPECT_GE(tamanho.width(), area.width() * 8 / 10);
    EXPECT_GE(tamanho.height(), area.height() * 8 / 10);
    EXPECT_TRUE(textos.contains(QStringLiteral("Próxima página"))) << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("Imprimir"))) << textos.join(QLatin1Char('|')).toStdString();
    for (const char* ingles : {"Next page", "Print", "Fit width", "Page setup", "Zoom in"})
        EXPECT_FALSE(textos.contains(QString::fromLatin1(ingles))) << ingles;
}

// The toolkit's standard buttons in Portuguese.
TEST(KxTraducao, StandardButtonsSpeakPortuguese)
{
    // Installs the translation before the button box is built. "OK" stays the same, while Sim and
    // Não carry '&' mnemonic marks.
    TKxTraducao::Instala();
    QDialogButtonBox botoes(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close
                            | QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(botoes.button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_EQ(botoes.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(botoes.button(QDialogButtonBox::Close)->text(), QStringLiteral("Fechar"));
    EXPECT_EQ(botoes.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Sim"));
    EXPECT_EQ(botoes.button(QDialogButtonBox::No)->text(), QStringLiteral("&Não"));
}

}  // namespace

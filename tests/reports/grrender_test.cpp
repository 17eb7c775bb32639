// Stored reports rendered: a two-level fixture report to HTML pages (against
// golden pages written by hand from the page rules), JPEG pages and PDF; the
// rendering rules as a table; the diagnostics of a failing rendering.
#include "grlayout_fixture.h"

#include "grfunctionvalue.h"
#include "grprocessor.h"
#include "grreportrender.h"
#include "kxexception.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#ifndef KOVA_REPORTS_TEST_DATA
// Golden pages are read from this directory; without a build definition it is the working
// directory.
#define KOVA_REPORTS_TEST_DATA "."
#endif

namespace {

QByteArray Ler(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty. The golden-page check asserts non-empty, so a
    // missing page fails there.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fixture: clients (detail, with a PrintIF that skips Carla) and their
// orders (sub-detail, whose value code prints nothing for 7,00), a summary
// with the client's sum, a header repeated on every page, a footer after a
// page break, the page header with a title, a page macro, a parameter and a
// picture, and the page footer.
class RelRenderTest : public RelConsultaTest {
protected:
    void SetUp() override
    {
        // m_dir is the temporary directory that all outputs go to.
        ASSERT_TRUE(m_dir.isValid());
        m_query = NovaConsulta();
        // Break 0 shows the client name and the final break 2 shows PK and VALOR. Break 1 is
        // checked too, so orders form a sub-level under each client.
        Ordena(*m_query, {"CLINOME", "PK"});
        m_query->Breaks()->Item(0)->Checked = true;
        m_query->Breaks()->Item(1)->Checked = true;
        Mostra(*m_query, 0, {"CLINOME"});
        Mostra(*m_query, 2, {"PK", "VALOR"});
        TGRQueryParam* param = Parametro(m_query->Params(), Col(*m_query, QStringLiteral("OBS")), 0, {"Todos"});
        param->Null = true;
        param->SetID(QStringLiteral("P1"));
        m_query->Layouts()->AddLayout(QStringLiteral("L1"));
        m_processor.SetMetaData(&m_meta);
        m_print.Processor = &m_processor;
        m_print.OutPutMode = roNone;
        // The macro is compared after lowering, so the layout's "[PÁGINA]" is filled with the
        // current page number. Any other macro text is left untouched.
        m_print.OnGetMacroText = [this](TGRReportRender*, const QString& macro, QString& text) {
            if (macro.toLower() == QStringLiteral("[página]"))
                text = QString::number(m_print.CurrentPageNumber());
        };
        // Gets the number of each page as it begins, after the first; three pages give {2, 3}.
        m_print.OnPrintPage = [this](int page) { m_paginas << page; };
        // ShowDiagnostics is static. The lines are kept for the diagnostics test and printed when
        // a rule test fails, and TearDown clears the hook.
        TGRReportRender::ShowDiagnostics = [this](const QStringList& lines) { m_diagnostico = lines; };
    }
    void TearDown() override { TGRReportRender::ShowDiagnostics = nullptr; }

    // IDs the layout refers to: the data column at index within break brk, and the break itself.
    QString ColID(int brk, int index) { return m_query->Breaks()->Item(brk)->DataColumns()->Item(index)->GetID(); }
    QString BreakID(int brk) { return m_query->Breaks()->Item(brk)->GetID(); }

    // On a page of 20 lines by 40 columns whose body ends at line 12.
    void Fixture(TLayoutXML& xml)
    {
        TGRXMLProp* ph = xml.Band("PH", 0, 2);
        // The title holds < and &, so the HTML and PDF checks see it escaped and then read back.
        TLayoutXML::W(TLayoutXML::Label(ph, "T", 1, 1, 20, "Pedidos A<B & C"), "Font.Style.Bold", "True", "Boolean");
        TGRXMLProp* pg = TLayoutXML::Obj(ph, "PG", "TGRReportMacroPanel", 30, 1, 10, 1, "[PÁGINA]");
        TLayoutXML::W(pg, "IsMacro", "True", "Boolean");
        TLayoutXML::W(pg, "Alignment", "1", "Integer");
        TGRXMLProp* par = TLayoutXML::Obj(ph, "PAR", "TGRReportParamPanel", 1, 2, 20, 1);
        TLayoutXML::W(par, "ParamID", "P1");
        TLayoutXML::W(par, "ValueIndex", "X");
        TLayoutXML::W(par, "Font.Color", "255", "Color");
        TLayoutXML::W(par, "Function_Code", "FUNCTION F(T, X)\nRESULT := \"Filtro: \" || T");
        TGRXMLProp* img = TLayoutXML::Obj(ph, "IMG", "TGRReportImagePanel", 35, 1, 4, 2);
        // The picture is an 8 x 8 red PNG stored as hex text.
        TLayoutXML::W(img, "ImageData", QString::fromLatin1(TLayoutXML::PNG(8, 8, Qt::red).toHex()));

        // The PrintIF code yields 0 for the client named Carla and 1 for every other, so her
        // detail never prints.
        TGRXMLProp* d1 = xml.Band("D1", 4, 1, {}, BreakID(0),
                                  "FUNCTION P(A)\nN := GETPROP(\"CNOME\", \"FIELDVALUE\")\nRESULT := 1\n"
                                  "IF (N = \"Carla\") THEN\nRESULT := 0\nEND");
        TLayoutXML::W(TLayoutXML::Column(d1, "CNOME", 1, 1, 20, ColID(0, 0)), "Object_Name", "cnome");
        TLayoutXML::Label(xml.Band("H1", 1, 1, "D1", {}, {}, 1), "HL", 1, 1, 10, "Cliente");
        // S1 lists the orders of break 1 under each client, with PK and VALOR.
        TGRXMLProp* s1 = xml.Band("S1", 5, 1, "D1", BreakID(1));
        TLayoutXML::Column(s1, "CPK", 3, 1, 5, ColID(2, 0));
        TGRXMLProp* valor = TLayoutXML::Column(s1, "CVALOR", 10, 1, 10, ColID(2, 1));
        TLayoutXML::W(valor, "Alignment", "1", "Integer");
        // The value prints as it is, except "7,00", which gives NULL and prints nothing. The
        // summary still counts it: Bruno's total is 42,25 = 35,25 + 7,00.
        TLayoutXML::W(valor, "Function_Code", "FUNCTION F(T, X)\nRESULT := T\nIF (T = \"7,00\") THEN\nRESULT := NULL\nEND");
        TGRXMLProp* sm = xml.Band("SM1", 6, 1, "S1");
        TLayoutXML::W(sm, "Border.Top", "True", "Boolean");
        TLayoutXML::Label(sm, "TT", 3, 1, 5, "Total");
        // With true, this VALOR column is the summary's summing column.
        TLayoutXML::W(TLayoutXML::Column(sm, "SVALOR", 10, 1, 10, ColID(2, 1), true), "Alignment", "1", "Integer");
        TGRXMLProp* f1 = xml.Band("F1", 3, 1, "D1");
        // BeforePrintBand puts the footer after a page break, as the fixture comment describes.
        TLayoutXML::W(f1, "BeforePrintBand", "1", "Integer");
        TLayoutXML::Label(f1, "FL", 1, 1, 10, "Fim");
        TLayoutXML::Label(xml.Band("PF", 2, 1), "RL", 1, 1, 10, "Rodapé");
    }

    void Grava(TLayoutXML& xml)
    {
        // The layout is saved first, then the query, and only then is the processor pointed at Q1,
        // so the run loads both as stored.
        m_meta.SaveLayout(QStringLiteral("L1"), QStringLiteral("Principal"), xml.Text());
        GravaConsulta(*m_query, QStringLiteral("Q1"));
        m_processor.SetQueryID(QStringLiteral("Q1"));
    }

    QStringList Roda(TGRReportPrintMode mode, const QString& pattern)
    {
        // The returned list holds the output name pattern first, then one entry per file written.
        m_print.PrintMode = mode;
        TGRReportRenderOutFiles files({pattern});
        m_print.Execute(files);
        return files;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TGRQuery> m_query;
    TGRProcessor m_processor;
    TGRReportPrint m_print;
    QVector<int> m_paginas;
    QStringList m_diagnostico;
};

TEST_F(RelRenderTest, HtmlTresPaginasIguaisAsPaginasEscritasAMao)
{
    // The fixture renders to three pages, each compared with a golden page.
    TLayoutXML xml(20, 40, 1, 12);
    Fixture(xml);
    Grava(xml);
    const QString pattern = m_dir.path() + QStringLiteral("/rel.html");
    const QStringList files = Roda(pmHTML, pattern);
    const QString expectedPattern = m_dir.path() + QStringLiteral("/rel_{%PAGENO%}.html");
    // Entry 0 is the pattern, with {%PAGENO%} in place of the page number; entries 1 to 3 are the
    // pages.
    ASSERT_EQ(files.size(), 4) << files.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(files.at(0), expectedPattern);
    EXPECT_EQ(m_paginas, QVector<int>({2, 3}));
    for (int page = 1; page <= 3; ++page) {
        EXPECT_EQ(files.at(page), m_dir.path() + QStringLiteral("/rel_%1.html").arg(page));
        QByteArray got = Ler(files.at(page));
        // The temporary path is replaced by "DIR" so the golden pages do not depend on where the
        // test runs.
        got.replace(m_dir.path().toUtf8(), "DIR");
        const QByteArray expected =
            Ler(QStringLiteral(KOVA_REPORTS_TEST_DATA "/relatorio_p%1.html").arg(page));
        ASSERT_FALSE(expected.isEmpty());
        // The pages are compared as strings, so a mismatch prints both.
        EXPECT_EQ(QString::fromLatin1(got).toStdString(), QString::fromLatin1(expected).toStdString()) << page;
        // Each page is validated as HTML when xmllint is installed; a non-zero exit fails with its
        // messages.
        if (QFile::exists(QStringLiteral("/usr/bin/xmllint"))) {
            QProcess lint;
            lint.start(QStringLiteral("/usr/bin/xmllint"),
                       {QStringLiteral("--html"), QStringLiteral("--noout"), files.at(page)});
            ASSERT_TRUE(lint.waitForFinished(30000));
            EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        }
    }
    // The picture is written once, as PNG.
    QImageReader picture(m_dir.path() + QStringLiteral("/rel_I0.tmp"));
    // The page header prints on three pages, yet only rel_I0.tmp is written and rel_I1.tmp never
    // is.
    EXPECT_EQ(picture.format(), QByteArray("png"));
    EXPECT_EQ(picture.size(), QSize(8, 8));
    EXPECT_FALSE(QFile::exists(m_dir.path() + QStringLiteral("/rel_I1.tmp")));
}

TEST_F(RelRenderTest, JpegUmaFiguraPorPaginaDoTamanhoDaGrade)
{
    TLayoutXML xml(20, 40, 1, 12);
    Fixture(xml);
    Grava(xml);
    const QStringList files = Roda(pmJPeg, m_dir.path() + QStringLiteral("/pag.jpg"));
    ASSERT_EQ(files.size(), 4);
    for (int page = 1; page <= 3; ++page) {
        QImageReader reader(files.at(page));
        EXPECT_EQ(reader.format(), QByteArray("jpeg"));
        // Each page is 11 pixels per column and 17 per line: 40 x 11 = 440 by 20 x 17 = 340.
        EXPECT_EQ(reader.size(), QSize(11 * 40, 17 * 20));
    }
    const QImage first(files.at(1));
    // The summary's top border runs through the middle of line 7: y = 6.5 x 17.
    EXPECT_LT(qGray(first.pixel(200, 110)), 100);
    // Below the body and above the page footer nothing is drawn.
    EXPECT_GT(qGray(first.pixel(200, 17 * 10 + 8)), 230);
    // The picture, stretched from (36 x 11, 1 x 17), is red.
    const QColor red = first.pixelColor(396 + 10, 17 + 10);
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green(), 60);
}

// Cancelling when page 2 starts stops the run; page 1 already written stays,
// HTML pages (written at the end) are all dropped.
TEST_F(RelRenderTest, CancelarNaPagina2Para)
{
    TLayoutXML xml(20, 40, 1, 12);
    Fixture(xml);
    Grava(xml);
    // Cancels as page 2 begins.
    m_print.OnPrintPage = [this](int page) {
        m_paginas << page;
        if (page == 2)
            m_print.Cancel();
    };
    const QStringList jpeg = Roda(pmJPeg, m_dir.path() + QStringLiteral("/c.jpg"));
    // JPEG pages are written as they end, so page 1 is on disk and listed after the pattern.
    EXPECT_EQ(jpeg, QStringList({m_dir.path() + QStringLiteral("/c_{%PAGENO%}.jpg"),
                                 m_dir.path() + QStringLiteral("/c_1.jpg")}));
    EXPECT_EQ(m_paginas, QVector<int>({2}));
    // The processor is closed so the HTML run executes the query again.
    m_processor.SetActive(false);
    const QStringList html = Roda(pmHTML, m_dir.path() + QStringLiteral("/c.html"));
    // HTML pages are written only at the end, so the cancelled run lists the pattern alone and
    // leaves no c_1.html.
    EXPECT_EQ(html.size(), 1);
    EXPECT_FALSE(QFile::exists(m_dir.path() + QStringLiteral("/c_1.html")));
}

TEST_F(RelRenderTest, PdfDasFolhasLidoDeVolta)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/pdftotext")))
        GTEST_SKIP() << "sem pdftotext";
    TLayoutXML xml(20, 40, 1, 12);
    Fixture(xml);
    Grava(xml);
    const QString pdf = m_dir.path() + QStringLiteral("/rel.pdf");
    const QStringList files = Roda(pmGraphic, pdf);
    // PDF output lists just the one file.
    EXPECT_EQ(files.size(), 1);
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // The title appears once per page, three times, and the form feeds also count three pages.
    // "Carla" is absent because of D1's PrintIF.
    EXPECT_EQ(out.count(QStringLiteral("Pedidos A<B & C")), 3) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("120,50")));
    EXPECT_TRUE(out.contains(QStringLiteral("42,25")));
    EXPECT_TRUE(out.contains(QStringLiteral("Fim")));
    EXPECT_TRUE(out.contains(QStringLiteral("Filtro: Todos")));
    EXPECT_FALSE(out.contains(QStringLiteral("Carla")));
    EXPECT_EQ(out.count(QLatin1Char('\f')), 3);
}

// Rules of the record walk and of the text, each on a small layout of one
// level (a row per order) rendered to HTML; the texts of page 1 are compared.
struct TRegra {
    // Also used as the test's name suffix.
    const char* Nome;
    // Builds the layout from the final break's ID and the IDs of the PK and VALOR columns.
    std::function<void(TLayoutXML& xml, const QString& breakID, const QString& pk, const QString& valor)> Monta;
    QStringList Paginas;  // the DIV texts of each page, joined by "|"
};

QString Textos(const QByteArray& page)
{
    QStringList texts;
    const QString html = QString::fromLatin1(page);
    // The match is non-greedy, so each DIV's text is captured on its own.
    static const QRegularExpression div(QStringLiteral("<DIV [^>]*>(.*?)</DIV>"));
    auto it = div.globalMatch(html);
    // The first DIV of a page is the navigation and is skipped. The rest are joined with "|", so a
    // page with no other DIV gives "".
    it.next();  // the navigation
    while (it.hasNext())
        texts << it.next().captured(1);
    return texts.join(QLatin1Char('|'));
}

// Reuses RelRenderTest's SetUp (processor, print hooks, temporary directory), and each rule
// replaces its query.
class RelRegrasTest : public RelRenderTest, public ::testing::WithParamInterface<TRegra> {};

TEST_P(RelRegrasTest, Paginas)
{
    m_query = NovaConsulta();
    Ordena(*m_query, {"PK"});
    Mostra(*m_query, 1, {"PK", "VALOR", "OBS"});
    m_query->Layouts()->AddLayout(QStringLiteral("L1"));
    const QString brk = m_query->Breaks()->Item(1)->GetID();
    TLayoutXML xml(20, 40, 1, 5);
    GetParam().Monta(xml, brk, ColID(1, 0), ColID(1, 1));
    Grava(xml);
    const QStringList files = Roda(pmHTML, m_dir.path() + QStringLiteral("/r.html"));
    QStringList pages;
    for (int i = 1; i < files.size(); ++i)
        pages << Textos(Ler(files.at(i)));
    // The diagnostics lines are printed on a mismatch.
    EXPECT_EQ(pages, GetParam().Paginas) << m_diagnostico.join(QLatin1Char('\n')).toStdString();
}

const TRegra kRegras[] = {
    // Body lines 1 to 5: the detail breaks once line + 1 passes 5.
    {"quebra_de_pagina",
     [](TLayoutXML& xml, const QString& b, const QString& pk, const QString&) {
         // Five records of one line each: four fit on page 1 and the fifth starts page 2.
         TLayoutXML::Column(xml.Band("D", 4, 1, {}, b), "A", 1, 1, 5, pk);
     },
     {"1|2|3|4", "5"}},
    {"cabecalho_de_pagina_repete",
     [](TLayoutXML& xml, const QString& b, const QString& pk, const QString&) {
         // A one-line page header leaves room for three details on page 1 and prints again on page
         // 2.
         TLayoutXML::Label(xml.Band("PH", 0, 1), "L", 1, 1, 5, "Cab");
         TLayoutXML::Column(xml.Band("D", 4, 1, {}, b), "A", 1, 1, 5, pk);
     },
     {"Cab|1|2|3", "Cab|4|5"}},
    {"soma_limpa_a_cada_quebra_ou_nunca",
     [](TLayoutXML& xml, const QString& b, const QString& pk, const QString& valor) {
         TGRXMLProp* d = xml.Band("D", 4, 1, {}, b);
         // The same VALOR sum in two columns that differ only in the last argument; the expected
         // texts are equal on every page.
         TLayoutXML::Column(d, "A", 1, 1, 10, valor, true, 0);
         TLayoutXML::Column(d, "B", 12, 1, 10, valor, true, 1);
         // With one record per page there are six pages, the last empty. The running sum goes
         // 100,50; + 20,00 = 120,50; + 35,25 = 155,75; + 7,00 = 162,75; record 5 adds nothing.
         TLayoutXML::W(d, "AfterPrintBand", "1", "Integer");
         Q_UNUSED(pk);
     },
     // A page break after every band; a sum of the detail itself is never
     // cleared by a page; only the page-end bands clear theirs.
     {"100,50|100,50", "120,50|120,50", "155,75|155,75", "162,75|162,75", "162,75|162,75", ""}},
    {"printif_diferente_de_1_nao_imprime",
     [](TLayoutXML& xml, const QString& b, const QString& pk, const QString&) {
         // A PrintIF giving the text "1" prints the detail, while 2 keeps the summary's "nao" off
         // every page.
         TLayoutXML::Column(xml.Band("D", 4, 1, {}, b, "FUNCTION P(A)\nRESULT := \"1\""), "A", 1, 1, 5, pk);
         TLayoutXML::Label(xml.Band("S", 6, 1, "D", {}, "FUNCTION P(A)\nRESULT := 2"), "L", 1, 1, 5, "nao");
     },
     {"1|2|3|4", "5"}},
    {"texto_sem_espaco_cortado_e_escapado",
     [](TLayoutXML& xml, const QString&, const QString&, const QString&) {
         TGRXMLProp* ph = xml.Band("PH", 0, 2);
         // A four-column label with no blank to break on is cut to "ABCD".
         TLayoutXML::Label(ph, "L", 1, 1, 4, "ABCDEFGH");
         // The second label shows <, &, double quotes and apostrophes escaped, and its blanks as
         // &nbsp;.
         TLayoutXML::Label(ph, "M", 1, 2, 20, "A<B & C \"x\" 'y'");
     },
     {"ABCD|A&lt;B&nbsp;&amp;&nbsp;C&nbsp;&quot;x&quot;&nbsp;&#39;y&#39;"}},
};

// Each instance is named after its rule's Nome.
INSTANTIATE_TEST_SUITE_P(Render, RelRegrasTest, ::testing::ValuesIn(kRegras),
                         [](const ::testing::TestParamInfo<TRegra>& info) { return std::string(info.param.Nome); });

TEST_F(RelRenderTest, DiagnosticoDeFuncaoQueFalhaEDeQuebraAusente)
{
    TLayoutXML xml(20, 40, 1, 12);
    Fixture(xml);
    // The path reaches CPK, S1's PK column. Its new function code asks GETPROP for an object the
    // layout lacks.
    TGRXMLProp* d1 = xml.Master()->FindProp(QStringLiteral("Bands.S1.Controls.CPK"));
    TLayoutXML::W(d1, "Function_Code", "FUNCTION F(T, X)\nRESULT := GETPROP(\"NINGUEM\", \"VALUE\")");
    Grava(xml);
    try {
        Roda(pmHTML, m_dir.path() + QStringLiteral("/e.html"));
        ADD_FAILURE();
    } catch (const EKxError& e) {
        // The renderer wraps the failure in one message for the detail section, while the
        // diagnostics keep the details.
        EXPECT_EQ(e.Message(), QStringLiteral("Erro na seção de impressão de Detalhe e SubDetalhe"));
    }
    const QString all = m_diagnostico.join(QLatin1Char('\n'));
    EXPECT_TRUE(m_diagnostico.contains(QStringLiteral("Erro ao imprimir objeto"))) << all.toStdString();
    EXPECT_TRUE(m_diagnostico.contains(QStringLiteral("ID      : CPK")));
    EXPECT_TRUE(m_diagnostico.contains(QStringLiteral("O objeto tem codigo de função.")));
    EXPECT_TRUE(all.contains(QStringLiteral("GETPROP: Objeto não encontrado :: NINGUEM"))) << all.toStdString();
    EXPECT_TRUE(m_diagnostico.contains(QStringLiteral("Erro na impressão da banda")));
    EXPECT_TRUE(m_diagnostico.contains(QStringLiteral("CENARIO: ")));
    EXPECT_TRUE(m_diagnostico.contains(QStringLiteral("   ID  : Q1")));
    // The diagnostics open with a rule of 59 dashes.
    EXPECT_EQ(m_diagnostico.first(), QString(59, QLatin1Char('-')));

    // A detail band of a break the query no longer has.
    m_diagnostico.clear();
    // A layout whose only band is a detail for a break ID the query lacks. It is saved over L1,
    // and the processor is closed so the next run reloads it.
    TLayoutXML sem(20, 40);
    TLayoutXML::Label(sem.Band("D", 4, 1, {}, QStringLiteral("ID_SUMIU")), "L", 1, 1, 5, "x");
    m_meta.SaveLayout(QStringLiteral("L1"), QStringLiteral("Principal"), sem.Text());
    m_processor.SetActive(false);
    try {
        Roda(pmJPeg, m_dir.path() + QStringLiteral("/e.jpg"));
        ADD_FAILURE();
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erro na seção de impressão de Detalhe e SubDetalhe"));
    }
    // The message names the renderer class, here the JPEG one.
    EXPECT_TRUE(m_diagnostico.contains(
        QStringLiteral("Mensagem: Nao ha uma classe TGRQueryBreak definida para a banda. (TGRJPegReportRender)")))
        << m_diagnostico.join(QLatin1Char('\n')).toStdString();
}

TEST(RelHtmlTexto, EscapaAntesDosBrancosEGravaEmWindows1252)
{
    // Escaping runs before blanks become &nbsp;, so the & of &nbsp; is not escaped again while the
    // text's own & becomes &amp;.
    EXPECT_EQ(TGRHTMLReportRender::HtmlText(QStringLiteral("A<B & C")), QStringLiteral("A&lt;B&nbsp;&amp;&nbsp;C"));
    EXPECT_EQ(TGRHTMLReportRender::HtmlText(QStringLiteral("<script>")), QStringLiteral("&lt;script&gt;"));
    // Characters the code page has become single bytes; one it lacks becomes a numeric character
    // reference.
    EXPECT_EQ(TGRHTMLReportRender::ToWindows1252(QStringLiteral("ação € “x” ✓")),
              QByteArray("a\xe7\xe3o \x80 \x93x\x94 &#10003;"));
}

TEST(RelQuebraTexto, PedacosAteOLimite)
{
    // Every character one unit wide; the line must stay below 10 units.
    const auto fits = [](const QString& line) { return line.size() < 10; };
    TGRTextArray lines;
    // The cap of 5 lines is not reached, so three lines come out, each continuation keeping its
    // leading blank. "um dois tres" would be 12 wide and fails fits.
    TGRReportRender::WrapPieces(QStringLiteral("um dois tres quatro"), 5, 9, fits, lines);
    EXPECT_EQ(lines, QStringList({"um dois", " tres", " quatro"}));
    lines.clear();
    // Capped at 2 lines, the rest of the text is dropped.
    TGRReportRender::WrapPieces(QStringLiteral("um dois tres quatro"), 2, 9, fits, lines);
    EXPECT_EQ(lines, QStringList({"um dois", " tres"}));
    lines.clear();
    // A word with no blank is cut to five characters and the rest is dropped, giving one line.
    TGRReportRender::WrapPieces(QStringLiteral("semespacoalgum"), 3, 5, fits, lines);
    EXPECT_EQ(lines, QStringList({"semes"}));
}

} // namespace

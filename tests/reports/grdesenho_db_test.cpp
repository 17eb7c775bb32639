// A band layout built on the design surface over a stored query: objects
// bound to the query's columns and parameters, break bands tied to its
// levels, the saved layout read by the layout reader and printed by the
// renderers to HTML and PDF.
#include "grconsulta_fixture.h"
#include "grdesenho_fixture.h"

#include "grprocessor.h"
#include "grpublishedprops.h"
#include "grreportrender.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace {

// Combines the query test base with the design host, so each test has a stored query with two
// checked breaks, one parameter, and a page bound to that query at 96 pixels per inch.
class DesenhoConsultaTest : public RelConsultaTest, public DesenhoHost {
protected:
    // Sorting by CLINOME then PK gives the breaks used below. Break 0 shows the client name and
    // break 2 shows the order key and value, which Coluna then reads back by break and index.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_query = NovaConsulta();
        Ordena(*m_query, {"CLINOME", "PK"});
        m_query->Breaks()->Item(0)->Checked = true;
        m_query->Breaks()->Item(1)->Checked = true;
        Mostra(*m_query, 0, {"CLINOME"});
        Mostra(*m_query, 2, {"PK", "VALOR"});
        // The parameter on OBS, with its caption and Null set, is what the page header's parameter
        // object shows as "#Observação" and what the layout reader resolves back to m_param.
        m_param = Parametro(m_query->Params(), Col(*m_query, QStringLiteral("OBS")), 0, {"Todos"});
        m_param->Caption = QStringLiteral("Observação");
        m_param->Null = true;
        // Layout L1 has to exist in the query before Grava stores the "Principal" text under it.
        m_query->Layouts()->AddLayout(QStringLiteral("L1"));
        m_page = std::make_unique<TGRQueryMasterBand>();
        m_page->SetQuery(m_query.get());
        A4(*m_page);
    }

    // Returns the index-th shown column of break brk, so Coluna(2, 1) is VALOR, in the order
    // Mostra gave the columns.
    TGRQueryColumn* Coluna(int brk, int index) { return m_query->Breaks()->Item(brk)->DataColumns()->Item(index); }

    // Creates a panel of class T at the given cell through T's own meta-object, so the static_cast
    // back to T matches what was built.
    template <class T>
    T* Objeto(TGRBand* band, int column, int line)
    {
        return static_cast<T*>(TGRBand::CreatePanel(band, &T::staticMetaObject, column, line));
    }

    // Page header, client detail, its orders as sub-detail with their sum
    // in a summary, and the page footer.
    void Monta()
    {
        // Monta yields five bands and seven objects: title, parameter, client, order key, value,
        // sum and footer label. These are the counts the tests below rely on.
        TGRBand* header = m_page->AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkPageHeader);
        header->SetLines(2);
        auto* title = Objeto<TGRReportLabelPanel>(header, 1, 1);
        title->SetText(QStringLiteral("Pedidos por cliente"));
        header->SetCellSize(title, 25, 1);
        Objeto<TGRReportParamPanel>(header, 1, 2)->SetParam(m_param);
        auto* detail = static_cast<TGRBreakBand*>(
            m_page->AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkDetail));
        // Tying the detail to break 0 and the orders band to break 1 is what the reader later
        // returns as each band's QueryBreak.
        detail->SetQueryBreak(m_query->Breaks()->Item(0));
        Objeto<TGRQueryColumnPanel>(detail, 1, 1)->SetColumn(Coluna(0, 0));
        auto* orders = static_cast<TGRBreakBand*>(
            detail->AddLinkedBand(&TGRBreakBand::staticMetaObject, TGRBand::bkSubDetail));
        orders->SetQueryBreak(m_query->Breaks()->Item(1));
        Objeto<TGRQueryColumnPanel>(orders, 3, 1)->SetColumn(Coluna(2, 0));
        auto* value = Objeto<TGRQueryColumnPanel>(orders, 15, 1);
        value->SetColumn(Coluna(2, 1));
        // Alignment 1 is the value the property list stores for "Direita".
        value->SetAlignment(1);
        TGRBand* summary = orders->AddLinkedBand(&TGRBreakBand::staticMetaObject, TGRBand::bkSummary);
        auto* sum = Objeto<TGRQueryColumnPanel>(summary, 15, 1);
        sum->SetColumn(Coluna(2, 1));
        sum->SetAlignment(1);
        // The summary settings are reached through the published property list. The list is read,
        // the two captions are set by name, and it is written back in one call.
        std::unique_ptr<TGRPublishedProps> props(sum->GetPublishedProps());
        props->FindProp(QStringLiteral("Sumarizar"))->Value = QStringLiteral("Sim");
        props->FindProp(QStringLiteral("Limpar Sumario"))->Value = QStringLiteral("A cada quebra");
        sum->SetPublishedProps(props.get());
        TGRBand* footer = m_page->AddBand(&TGRBreakBand::staticMetaObject, TGRBand::bkPageFooter);
        Objeto<TGRReportLabelPanel>(footer, 1, 1)->SetText(QStringLiteral("Fim da página"));
        // Runs the posted layout work, so the bands are settled before any save.
        Pump();
    }

    void Grava(const QString& layout)
    {
        // The processor finds both pieces by ID through the metadata: the layout text under L1,
        // and the query under Q1, the ID Roda asks for.
        m_meta.SaveLayout(QStringLiteral("L1"), QStringLiteral("Principal"), layout);
        GravaConsulta(*m_query, QStringLiteral("Q1"));
    }

    // Renders query Q1 with its saved layout in the given mode and returns the files list, which
    // starts from the given pattern.
    QStringList Roda(TGRReportPrintMode mode, const QString& pattern)
    {
        TGRProcessor processor;
        processor.SetMetaData(&m_meta);
        processor.SetQueryID(QStringLiteral("Q1"));
        TGRReportPrint print;
        print.Processor = &processor;
        print.OutPutMode = roNone;
        print.PrintMode = mode;
        TGRReportRenderOutFiles files({pattern});
        print.Execute(files);
        return files;
    }

    // Receives the HTML and PDF output. SetUp stops the test if it could not be created.
    QTemporaryDir m_dir;
    std::unique_ptr<TGRQuery> m_query;
    TGRQueryParam* m_param = nullptr;
    std::unique_ptr<TGRQueryMasterBand> m_page;
};

TEST_F(DesenhoConsultaTest, ObjetosLigadosAConsultaEColunaDeTextoSemSumario)
{
    Monta();
    TGRBand* detail = m_page->FindBandByKind(TGRBand::bkDetail);
    auto* client = qobject_cast<TGRQueryColumnPanel*>(detail->GetPanel(0));
    ASSERT_NE(client, nullptr);
    // A column object shows its column's caption in angle brackets and stores the column's ID.
    EXPECT_EQ(client->Text(), QStringLiteral("<Cliente>"));
    EXPECT_EQ(client->ColumnID, Coluna(0, 0)->GetID());
    std::unique_ptr<TGRPublishedProps> props(client->GetPublishedProps());
    // A text column offers neither summarising nor free text, and SetSummarize(true) on it leaves
    // Summarize false.
    EXPECT_EQ(props->FindProp(QStringLiteral("Sumarizar")), nullptr);
    EXPECT_EQ(props->FindProp(QStringLiteral("Texto")), nullptr);
    client->SetSummarize(true);
    EXPECT_FALSE(client->Summarize());
    auto* param = qobject_cast<TGRReportParamPanel*>(m_page->FindBandByKind(TGRBand::bkPageHeader)->GetPanel(1));
    ASSERT_NE(param, nullptr);
    // A parameter object shows its parameter's caption after '#'.
    EXPECT_EQ(param->Text(), QStringLiteral("#Observação"));
    auto* sum = qobject_cast<TGRQueryColumnPanel*>(m_page->FindBandByKind(TGRBand::bkSummary)->GetPanel(0));
    ASSERT_NE(sum, nullptr);
    EXPECT_TRUE(sum->Summarize());
    EXPECT_EQ(sum->Text(), QStringLiteral("<Valor>"));

    // A text column read with Summarize true stays unsummed once bound.
    QString text = m_page->SaveToText();
    // The client object's element is found by its object ID. Only the first unsummed Summarize
    // after it is turned to true (-1) before the text is reloaded.
    const QString clientID = client->GetObjectID();
    const int at = text.indexOf(QStringLiteral("<") + clientID);
    ASSERT_GE(at, 0);
    const QString unsummed = QStringLiteral("<Summarize ValueType=\"Boolean\" Value=\"0\"");
    const int summarize = text.indexOf(unsummed, at);
    ASSERT_GT(summarize, at);
    text.replace(summarize, unsummed.size(), QStringLiteral("<Summarize ValueType=\"Boolean\" Value=\"-1\""));
    TGRQueryMasterBand again;
    again.SetQuery(m_query.get());
    // Binding the loaded objects to the query drops the summarise flag on the text column but
    // keeps it on the value sum.
    again.LoadFromText(text);
    Pump();
    auto* readClient = qobject_cast<TGRQueryColumnPanel*>(again.FindBandByKind(TGRBand::bkDetail)->GetPanel(0));
    ASSERT_NE(readClient, nullptr);
    EXPECT_EQ(readClient->Column(), Coluna(0, 0));
    EXPECT_FALSE(readClient->Summarize());
    auto* readSum = qobject_cast<TGRQueryColumnPanel*>(again.FindBandByKind(TGRBand::bkSummary)->GetPanel(0));
    ASSERT_NE(readSum, nullptr);
    EXPECT_TRUE(readSum->Summarize());
    // The sub-detail's saved break ID resolves back to the query's break 1.
    EXPECT_EQ(qobject_cast<TGRBreakBand*>(again.FindBandByKind(TGRBand::bkSubDetail))->QueryBreak(),
              m_query->Breaks()->Item(1));
}

TEST_F(DesenhoConsultaTest, BandaDeQuebraApagadaSaiComSeusObjetos)
{
    Monta();
    const QString text = m_page->SaveToText();
    // Seven objects: title, parameter, client, order key, value, sum and footer label.
    EXPECT_EQ(m_page->Objects()->Count(), 7);
    QString broken = text;
    // After this rename the orders band names a break the query does not have.
    broken.replace(m_query->Breaks()->Item(1)->GetID(), QStringLiteral("ID_QUEBRAAPAGADA"));
    // A column the query no longer holds goes with its object too.
    broken.replace(Coluna(0, 0)->GetID(), QStringLiteral("ID_COLUNAAPAGADA"));
    TGRQueryMasterBand page;
    page.SetQuery(m_query.get());
    A4(page);
    // The load drops the orders band, its linked summary and their three objects, plus the client
    // object. That leaves 7 − 3 − 1 = 3 objects and 5 − 2 = 3 bands.
    page.LoadFromText(broken);
    Pump();
    // The orders' band and its summary are gone.
    EXPECT_EQ(page.BandCount(), 3);
    EXPECT_EQ(page.FindBandByKind(TGRBand::bkSubDetail), nullptr);
    EXPECT_EQ(page.FindBandByKind(TGRBand::bkSummary), nullptr);
    EXPECT_EQ(page.FindBandByKind(TGRBand::bkDetail)->PanelCount(), 0);
    EXPECT_EQ(page.Objects()->Count(), 3);
}

TEST_F(DesenhoConsultaTest, LayoutDaSuperficieLidoPeloLeitorEImpressoEmHtmlEPdf)
{
    Monta();
    const QString text = m_page->SaveToText();
    TGRQueryMasterBand again;
    again.SetQuery(m_query.get());
    again.LoadFromText(text);
    Pump();
    // Saving what was loaded gives the same text exactly, so this layout survives a load
    // unchanged.
    EXPECT_EQ(again.SaveToText().toStdString(), text.toStdString());

    TGRXMLLayoutReader reader;
    reader.SetQuery(m_query.get());
    // The reader parses the same text the renderers use and resolves break and parameter IDs
    // against the query.
    reader.Load(text);
    ASSERT_EQ(reader.Bands()->Count(), 5);
    TGRXMLLayoutBand* detail = reader.Bands()->FindBand(TGRXMLLayoutBand::btDetail);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->QueryBreak, m_query->Breaks()->Item(0));
    TGRXMLLayoutBand* orders = detail->GetLinkedBand(TGRXMLLayoutBand::lrSubDetail);
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->QueryBreak, m_query->Breaks()->Item(1));
    TGRXMLLayoutBand* summary = orders->GetLinkedBand(TGRXMLLayoutBand::lrSummary);
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(orders->Summaries()->Count(), 1);
    // The summary band's object and the orders band's one summary are the same pointer.
    EXPECT_EQ(orders->Summaries()->Item(0), summary->Objects()->Item(0));
    EXPECT_EQ(reader.Bands()->PageHeader()->Objects()->Item(1)->Param, m_param);

    // Stores the layout and the query, so the processor can load both by ID.
    Grava(text);
    const QStringList html = Roda(pmHTML, m_dir.path() + QStringLiteral("/rel.html"));
    // The entries after the first are read as the HTML pages and joined, so the checks below hold
    // whichever page a text lands on.
    ASSERT_GE(html.size(), 2) << html.join(QLatin1Char(',')).toStdString();
    QString pages;
    for (int i = 1; i < html.size(); ++i) {
        QFile file(html.at(i));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Pages are read as Latin-1, and &nbsp; entities become spaces so phrases with spaces
        // match as plain text.
        pages += QString::fromLatin1(file.readAll()).replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    }
    EXPECT_TRUE(pages.contains(QStringLiteral("Pedidos por cliente"))) << pages.toStdString();
    EXPECT_TRUE(pages.contains(QStringLiteral("Bruno")));
    EXPECT_TRUE(pages.contains(QStringLiteral("120,50")));  // Ana's orders: 100,50 + 20,00
    EXPECT_TRUE(pages.contains(QStringLiteral("42,25")));   // Bruno's: 35,25 + 7,00
    EXPECT_TRUE(pages.contains(QStringLiteral("Fim da página")));

    // In graphic mode the output is written to the PDF path given as the pattern.
    const QString pdf = m_dir.path() + QStringLiteral("/rel.pdf");
    Roda(pmGraphic, pdf);
    ASSERT_TRUE(QFile::exists(pdf));
    // Text extraction is skipped when pdftotext is not installed, but the PDF's existence has
    // already been checked.
    if (!QFile::exists(QStringLiteral("/usr/bin/pdftotext")))
        return;
    QProcess extract;
    extract.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits up to 30 seconds. With -layout, text on one printed line stays on one output line.
    ASSERT_TRUE(extract.waitForFinished(30000));
    const QString out = QString::fromUtf8(extract.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Pedidos por cliente"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("120,50")));
    EXPECT_TRUE(out.contains(QStringLiteral("Carla")));
}

} // namespace

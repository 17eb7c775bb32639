// The HTML listing of a data set, page by page against expected pages: group
// levels compared level by level, their totals (exact, hours whole), the
// column-total row at a break, the cell rules by type, a subclass's own cell
// format, escaping, and pages that an HTML parser reads without complaint.
#include "htmlhandle.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTime>

#include <gtest/gtest.h>

namespace {

QString Esperado(const char* nome)
{
    // The expected page comes from the test data folder.
    QFile f(QStringLiteral(KOVA_PRINTING_TEST_DATA "/html/") + QString::fromLatin1(nome));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(sem arquivo ") + f.fileName() + QStringLiteral(")");
    return QString::fromUtf8(f.readAll());
}

// Writes the page beside the test's other files when it differs, to compare by hand.
void ComparaPagina(const QString& pagina, const char* nome)
{
    const QString esperado = Esperado(nome);
    if (pagina != esperado) {
        // The differing page is written under the same name in the work folder.
        QFile f(QDir(TKxTestDatabase::WorkDir()).filePath(QString::fromLatin1(nome)));
        if (f.open(QIODevice::WriteOnly))
            f.write(pagina.toUtf8());
    }
    // Comparing std::string values makes gtest print both pages in full.
    EXPECT_EQ(pagina.toStdString(), esperado.toStdString()) << nome;
}

class HtmlHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto def = [](const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0) {
            TKxFieldDef d;
            d.Name = QString::fromLatin1(nome);
            d.DataType = tipo;
            d.Size = tamanho;
            d.Precision = precisao;
            return d;
        };
        // OBS, ATIVO and NIVEL get the same value in every row and test the cell rules by type.
        m_ds.FieldDefs() = {def("VENDEDOR", ftString, 30), def("CLIENTE", ftString, 30), def("DATA", ftDate),
                            def("HORAS", ftTime),          def("VALOR", ftBCD, 2, 18),    def("OBS", ftMemo),
                            def("ATIVO", ftBoolean),       def("NIVEL", ftSmallint),      def("OCULTO", ftString, 30)};
        m_ds.CreateDataSet();
        m_ds.FieldByName(QStringLiteral("VALOR"))->DisplayFormat = QStringLiteral("#,##0.00");
        // The label contains "<" and ">", so the title row shows whether labels are escaped.
        m_ds.FieldByName(QStringLiteral("VALOR"))->DisplayLabel = QStringLiteral("Valor <R$>");
        // OCULTO is hidden; its value "SEGREDO" must never reach the page.
        m_ds.FieldByName(QStringLiteral("OCULTO"))->Visible = false;
    }

    void Linha(const char* vendedor, const char* cliente, const QDate& data, const QTime& horas, const char* valor)
    {
        m_ds.Append();
        m_ds.FieldByName(QStringLiteral("VENDEDOR"))->SetAsString(QString::fromUtf8(vendedor));
        m_ds.FieldByName(QStringLiteral("CLIENTE"))->SetAsString(QString::fromUtf8(cliente));
        if (data.isValid())
            m_ds.FieldByName(QStringLiteral("DATA"))->SetAsDate(data);
        m_ds.FieldByName(QStringLiteral("HORAS"))->SetAsTime(horas);
        m_ds.FieldByName(QStringLiteral("VALOR"))->SetAsString(QString::fromLatin1(valor));
        m_ds.FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("observação"));
        m_ds.FieldByName(QStringLiteral("ATIVO"))->SetAsBoolean(true);
        m_ds.FieldByName(QStringLiteral("NIVEL"))->SetAsInteger(3);
        m_ds.FieldByName(QStringLiteral("OCULTO"))->SetAsString(QStringLiteral("SEGREDO"));
        m_ds.Post();
    }

    void Carrega()
    {
        // The first client's "<&>" tests the escaping of cell text.
        Linha("Ana", "C1 <&>", QDate(2026, 3, 5), QTime(10, 0), "0.10");
        // The third row has a negative value and no date.
        Linha("Ana", "C2", QDate(2026, 3, 6), QTime(15, 30), "0.20");
        // The inner key stays C2 across the change of salesman.
        Linha("Bia", "C2", QDate(), QTime(1, 0), "-10");
    }

    TKxClientDataSet m_ds;
};

TEST_F(HtmlHandleTest, TwoGroupLevelsWithCountsAndColumnTotals)
{
    Carrega();
    THtmlHandle html;
    html.ShowCount = true;
    const QStringList linhas{QStringLiteral("Relatório <mensal>")};
    html.Lines = &linhas;
    // The total field is given in lower case while the data set names it VALOR.
    html.TotalFields = {QStringLiteral("valor")};
    // A break on VENDEDOR asks for the column-total row when the salesman changes.
    html.BreakFields = {QStringLiteral("VENDEDOR")};
    html.AddHeaderLine(QStringLiteral("Empresa: A & B"));
    // The second argument is written as attributes of that header line.
    html.AddHeaderLine(QStringLiteral("Emissão: 16/12/2026"), QStringLiteral("align=right"));
    html.AddGroup({QStringLiteral("VENDEDOR")}, QStringLiteral("Vendedor"), {QStringLiteral("VENDEDOR")},
                  {QStringLiteral("VALOR"), QStringLiteral("HORAS")});
    // The label stands left of the last total column: hidden under a total
    // for the salesman, in the hours column for the client.
    html.AddGroup({QStringLiteral("CLIENTE")}, QStringLiteral("Cliente"), {QStringLiteral("CLIENTE")},
                  {QStringLiteral("VALOR")});
    html.BuildReport(&m_ds, QStringLiteral("Carteira & Horas"));
    // The page must match grupos.html byte for byte.
    ComparaPagina(html.Html(), "grupos.html");
    EXPECT_FALSE(html.Html().contains(QStringLiteral("SEGREDO")));
}

TEST_F(HtmlHandleTest, WithoutGroupsNoColumnTotalRowAndAnEmptySetKeepsTheTitles)
{
    Carrega();
    THtmlHandle html;
    html.TotalFields = {QStringLiteral("VALOR")};
    html.BreakFields = {QStringLiteral("VENDEDOR")};
    // Border 0 and font size 11 change the attributes written, so the page is compared against its
    // own expected file.
    html.Border = 0;
    html.FontSize = 11;
    // TotalFields and BreakFields are set, yet with no group the test expects no column-total row.
    html.BuildReport(&m_ds, QStringLiteral("Sem grupos"));
    ComparaPagina(html.Html(), "semgrupos.html");

    TKxClientDataSet vazio;
    // The empty set copies the field definitions, so the titles come out the same as before.
    vazio.FieldDefs() = m_ds.FieldDefs();
    vazio.CreateDataSet();
    THtmlHandle semLinhas;
    semLinhas.BuildReport(&vazio, QStringLiteral("Vazio"));
    // Only the header block and the titles row open a "<tr>" here, with no data rows.
    EXPECT_EQ(semLinhas.Html().count(QStringLiteral("<tr>")), 2);  // the header block and the titles
}

TEST_F(HtmlHandleTest, AnEmptySetWithGroupsWritesOneZeroFooterPerLevelInnermostFirst)
{
    THtmlHandle html;
    html.AddGroup({QStringLiteral("VENDEDOR")}, QStringLiteral("Vendedor"), {QStringLiteral("VENDEDOR")},
                  {QStringLiteral("VALOR")});
    // The empty list for CLIENTE differs from the first group; only the hours are totalled at this
    // level.
    html.AddGroup({QStringLiteral("CLIENTE")}, QStringLiteral("Cliente"), {}, {QStringLiteral("HORAS")});
    // The fixture's set has no rows because Carrega is never called.
    html.BuildReport(&m_ds, QStringLiteral("Vazio"));
    const QString pagina = html.Html();
    const int cliente = pagina.indexOf(QStringLiteral("Total Cliente: "));
    const int vendedor = pagina.indexOf(QStringLiteral("Total Vendedor: "));
    ASSERT_GE(cliente, 0);
    // Footers close from the inside out, so Cliente's comes before Vendedor's.
    EXPECT_GT(vendedor, cliente);
    // Zero totals still appear, formatted as 00:00:00 and 0,00.
    EXPECT_TRUE(pagina.contains(QStringLiteral(">00:00:00</td>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral(">0,00</td>")));
}

TEST_F(HtmlHandleTest, TimeTotalsPastADayKeepTheirHoursWhole)
{
    const struct {
        qint64 segundos;
        const char* texto;
    } casos[] = {{0, "00:00:00"}, {59, "00:00:59"}, {86399, "23:59:59"}, {91800, "25:30:00"}, {360000, "100:00:00"}};
    for (const auto& c : casos)
        EXPECT_EQ(THtmlHandle::TextoHoras(c.segundos), QString::fromLatin1(c.texto));

    for (const QTime& t : {QTime(12, 0), QTime(13, 30)})
        Linha("Ana", "C1", QDate(2026, 1, 1), t, "1");
    THtmlHandle html;
    html.AddGroup({QStringLiteral("VENDEDOR")}, QStringLiteral("Vendedor"), {}, {QStringLiteral("HORAS")});
    html.BuildReport(&m_ds, QStringLiteral("Horas"));
    // 12:00 plus 13:30 totals 25:30:00 in the bold group footer.
    EXPECT_TRUE(html.Html().contains(QStringLiteral(" FONT-WEIGHT:BOLD; \" >25:30:00</td>")));
}

TEST_F(HtmlHandleTest, GroupTotalsAreExactDecimals)
{
    // Ten times 0,10 in floats is not 1; the total must show 1,00 at any mask.
    for (int i = 0; i < 10; ++i)
        Linha("Ana", "C1", QDate(2026, 1, 1), QTime(0, 0), "0.10");
    // A mask with sixteen decimals would show any floating-point error in the sum.
    m_ds.FieldByName(QStringLiteral("VALOR"))->DisplayFormat = QStringLiteral("#,##0.0000000000000000");
    THtmlHandle html;
    html.ShowCount = true;
    html.AddGroup({QStringLiteral("VENDEDOR")}, QStringLiteral("Vendedor"), {}, {QStringLiteral("VALOR")});
    html.BuildReport(&m_ds, QStringLiteral("Exato"));
    EXPECT_TRUE(html.Html().contains(QStringLiteral(">1,0000000000000000</td>"))) << html.Html().toStdString();
    // With ShowCount, the footer label carries the row count in brackets: ten rows give "[10]".
    EXPECT_TRUE(html.Html().contains(QStringLiteral(">Total Vendedor: [10] </td>")));
}

class NegritoNegativo final : public THtmlHandle {
protected:
    void FormatCell(THtmlCell& cell) override
    {
        // Only BCD cells whose decimal sign is negative are bolded and coloured red.
        if (cell.FieldType == ftBCD && cell.Value.value<TKxDecimal>().Sign() < 0) {
            cell.Font.Bold = true;
            cell.Font.Color = QStringLiteral("red");
        }
    }
    // BeginRow's output follows each row's "<tr>".
    void BeginRow() override { Append(QStringLiteral("<!-- linha -->")); }
};

TEST_F(HtmlHandleTest, ASubclassFormatsItsOwnCellsAndOpensItsRows)
{
    Carrega();
    NegritoNegativo html;
    html.BuildReport(&m_ds, QStringLiteral("Negativos"));
    const QString pagina = html.Html();
    // The negative value gets both style settings in one style attribute.
    EXPECT_TRUE(pagina.contains(
        QStringLiteral("<td valign=top  align=right  style=\" COLOR: red;  FONT-WEIGHT:BOLD; \" >-10,00</td>")));
    // A positive BCD cell gets no style attribute at all.
    EXPECT_TRUE(pagina.contains(QStringLiteral("<td valign=top  align=right >0,10</td>")));
    // Three data rows give three marked rows, so the titles row does not call BeginRow.
    EXPECT_EQ(pagina.count(QStringLiteral("<tr><!-- linha -->")), 3);
}

TEST_F(HtmlHandleTest, AMissingFieldRaisesAndTheControlsComeBack)
{
    Carrega();
    THtmlHandle html;
    // NAO_EXISTE is not a field of the data set.
    html.AddGroup({QStringLiteral("NAO_EXISTE")}, QStringLiteral("X"), {}, {});
    EXPECT_THROW(html.BuildReport(&m_ds, QStringLiteral("Erro")), EKxError);
    // After the exception, the data set's controls are enabled again.
    EXPECT_FALSE(m_ds.ControlsDisabled());
}

TEST_F(HtmlHandleTest, PagesAreReadByAnHtmlParserWithoutComplaint)
{
    Carrega();
    THtmlHandle html;
    html.TotalFields = {QStringLiteral("VALOR")};
    html.BreakFields = {QStringLiteral("VENDEDOR")};
    html.AddHeaderLine(QStringLiteral("Empresa: <A & B>"));
    html.AddGroup({QStringLiteral("VENDEDOR")}, QStringLiteral("Vendedor"), {QStringLiteral("VENDEDOR")},
                  {QStringLiteral("VALOR")});
    html.AddGroup({QStringLiteral("CLIENTE")}, QStringLiteral("Cliente"), {QStringLiteral("CLIENTE")},
                  {QStringLiteral("HORAS")});
    html.BuildReport(&m_ds, QStringLiteral("Válido"));

    // A folder named after the process id keeps parallel runs apart; it is cleared and then
    // recreated.
    const QString pasta = QDir(TKxTestDatabase::WorkDir())
                              .filePath(QStringLiteral("htmlhandle-%1").arg(QCoreApplication::applicationPid()));
    QDir(pasta).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("lista.html"));
    {
        QFile antigo(arquivo);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        // A larger file already exists at the path, so the read-back shows that saving replaces it
        // entirely.
        antigo.write(QByteArray(100000, 'x'));
    }
    html.SaveToFile(arquivo);
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(lido.readAll()), html.Html());
    // Only lista.html is left in the folder, so saving leaves no side files.
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files), QStringList{QStringLiteral("lista.html")});
    // Saving into a folder that does not exist throws.
    EXPECT_THROW(html.SaveToFile(QDir(pasta).filePath(QStringLiteral("nao-existe/lista.html"))), EKxError);

    QProcess xmllint;
    // xmllint must be on PATH; with --noout it prints nothing but problems.
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), arquivo});
    ASSERT_TRUE(xmllint.waitForFinished(30000));
    EXPECT_EQ(xmllint.exitCode(), 0);
    // Empty stderr means the parser issued no warnings, not just no fatal errors.
    EXPECT_EQ(QString::fromUtf8(xmllint.readAllStandardError()).toStdString(), std::string());
}

}  // namespace

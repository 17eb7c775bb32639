// The spreadsheet export read back by another program (openpyxl): the title
// on two rows, header lines, bold framed titles, red negatives in the
// numeric format, dates and empty dates, the order of a subclass's hooks,
// the file written whole and handed to the desktop.
#include "exceldatasethandle.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every filled cell of the first sheet as "A1" -> its value and look.
QJsonObject LePlanilha(const QString& arquivo)
{
    // The script prints one JSON object keyed by cell coordinate, skipping cells that are both
    // empty and not bold, so a bold cell with no value still shows up; datetimes become dd/mm/yyyy
    // text so dates compare as strings, and 'cor' holds the font colour's rgb only when it is a
    // string, otherwise an empty string.
    static const char* const script = R"(
import json, sys, datetime, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
out = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.font.b:
            continue
        v = c.value
        if isinstance(v, datetime.datetime):
            v = v.strftime('%d/%m/%Y')
        out[c.coordinate] = {'v': v, 'b': bool(c.font.b), 'cor': (c.font.color.rgb if c.font.color is not None and isinstance(c.font.color.rgb, str) else ''),
            'fmt': c.number_format, 'fonte': c.font.name, 'tam': c.font.sz,
            'top': c.border.top.style or '', 'bottom': c.border.bottom.style or '', 'alin': c.alignment.horizontal or ''}
print(json.dumps(out))
)";
    QProcess python;
    // Runs python3 with the script through -c, and the workbook path becomes sys.argv[1]; the
    // machine must have openpyxl installed.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), arquivo});
    // On a timeout of 60 seconds or a non-zero exit, python's stderr is recorded as a failure and
    // an empty object comes back, so every later lookup yields an undefined value and its
    // expectation fails instead of crashing.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Registrador appends each hook's name to Ordem as it is called, so a test can compare the exact
// sequence in which the base class drives the hooks.
class Registrador final : public TExcelDataSetHandle {
public:
    QStringList Ordem;

protected:
    void Inicializa() override
    {
        // The base setup runs first, so the start cell set below overrides whatever it chose; the
        // hook test then expects the column titles at A1.
        TExcelDataSetHandle::Inicializa();
        LinhaInicial = 1;
        ColunaInicial = 1;
        Ordem << QStringLiteral("Inicializa");
    }
    void BeforeRow() override { Ordem << QStringLiteral("BeforeRow"); }
    void BeforeCell() override { Ordem << QStringLiteral("BeforeCell"); }
    void EscreveCampo(TKxField* field) override
    {
        // The field name is recorded before delegating, and the base call still writes the value,
        // so the cell content is unchanged.
        Ordem << QStringLiteral("EscreveCampo:") + field->FieldName();
        TExcelDataSetHandle::EscreveCampo(field);
    }
    void AfterCell() override
    {
        Ordem << QStringLiteral("AfterCell");
        // The current cell is bolded after the base wrote it, which shows that a hook can alter
        // the cell just written; the hook test checks this on C2.
        Celula()->GetFont().SetBold(true);
    }
    void AfterRow() override { Ordem << QStringLiteral("AfterRow"); }
    void AfterExport() override { Ordem << QStringLiteral("AfterExport"); }
};

class ExcelDataSetHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static file-opening hook is saved and replaced by one that only records the path and
        // reports success, so no desktop program is started; TearDown puts it back because the
        // lambda captures this fixture.
        m_antigo = TExcelHandle::AbreArquivo;
        TExcelHandle::AbreArquivo = [this](const QString& arquivo) {
            m_abertos << arquivo;
            return true;
        };
        auto def = [](const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0) {
            TKxFieldDef d;
            d.Name = QString::fromLatin1(nome);
            d.DataType = tipo;
            d.Size = tamanho;
            d.Precision = precisao;
            return d;
        };
        // Three columns in sheet order: a text of 40, a currency and a date.
        m_ds.FieldDefs() = {def("PRODUTO", ftString, 40), def("VALOR", ftCurrency), def("DATA", ftDate)};
        m_ds.CreateDataSet();
        // Only VALOR gets a display label, so its column title reads "Valor" while the others show
        // their field names.
        m_ds.FieldByName(QStringLiteral("VALOR"))->DisplayLabel = QStringLiteral("Valor");
        Linha("P1", "2.5", QDate(2026, 3, 5));
        // The second row carries a colour tag in its text, a negative value and an invalid date,
        // which leaves DATA unset.
        Linha("<font color=\"red\">p2", "-10", QDate());
    }
    void TearDown() override { TExcelHandle::AbreArquivo = m_antigo; }

    void Linha(const char* produto, const char* valor, const QDate& data)
    {
        m_ds.Append();
        m_ds.FieldByName(QStringLiteral("PRODUTO"))->SetAsString(QString::fromUtf8(produto));
        m_ds.FieldByName(QStringLiteral("VALOR"))->SetAsString(QString::fromLatin1(valor));
        // An invalid date skips the assignment, so the field stays empty and the empty-date case
        // is exercised.
        if (data.isValid())
            m_ds.FieldByName(QStringLiteral("DATA"))->SetAsDate(data);
        m_ds.Post();
    }

    TKxClientDataSet m_ds;
    QStringList m_abertos;
    std::function<bool(const QString&)> m_antigo;
    // The temporary directory and the files written into it are removed when the fixture is
    // destroyed.
    QTemporaryDir m_dir;
};

TEST_F(ExcelDataSetHandleTest, TheSheetReadBackHasTitlesLinesFormatsAndColours)
{
    TExcelDataSetHandle excel;
    const QString arquivo = m_dir.filePath(QStringLiteral("lista.xlsx"));
    excel.SetArquivo(arquivo);
    excel.SetCaption(QStringLiteral("Lista"));
    const QStringList linhas{QStringLiteral("Empresa: Á & B"), QStringLiteral("Período")};
    // Exports with a title and two extra header lines; the lines are passed by pointer.
    excel.Exporta(&m_ds, QStringLiteral("Título"), &linhas);
    // The finished file is handed to the opener exactly once, under its final name.
    EXPECT_EQ(m_abertos, QStringList{arquivo});
    // No ".tmp" file is left beside the result, so the sheet has been written whole.
    EXPECT_FALSE(QFile::exists(arquivo + QStringLiteral(".tmp")));

    const QJsonObject c = LePlanilha(arquivo);
    // A cell absent from the map yields an undefined value, whose toString is empty and whose
    // toBool is false.
    const auto v = [&](const char* nome, const char* chave) { return c.value(QLatin1String(nome)).toObject().value(QLatin1String(chave)); };
    // The title twice, from B2; then the lines; then the framed titles.
    for (const char* celula : {"B2", "B3"}) {
        EXPECT_EQ(v(celula, "v").toString(), QStringLiteral("Título")) << celula;
        EXPECT_TRUE(v(celula, "b").toBool());
        EXPECT_EQ(v(celula, "tam").toDouble(), 10);
        EXPECT_EQ(v(celula, "fonte").toString(), QStringLiteral("Arial"));
    }
    // The header lines keep their accents and "&" verbatim and are not bold.
    EXPECT_EQ(v("B4", "v").toString(), QStringLiteral("Empresa: Á & B"));
    EXPECT_FALSE(v("B4", "b").toBool());
    EXPECT_EQ(v("B5", "v").toString(), QStringLiteral("Período"));
    const struct {
        const char* celula;
        const char* texto;
        const char* alinhamento;
    } titulos[] = {{"B6", "PRODUTO", ""}, {"C6", "Valor", "right"}, {"D6", "DATA", ""}};
    for (const auto& t : titulos) {
        SCOPED_TRACE(t.celula);
        EXPECT_EQ(v(t.celula, "v").toString(), QString::fromLatin1(t.texto));
        EXPECT_TRUE(v(t.celula, "b").toBool());
        EXPECT_EQ(v(t.celula, "tam").toDouble(), 8);
        EXPECT_EQ(v(t.celula, "top").toString(), QStringLiteral("medium"));
        EXPECT_EQ(v(t.celula, "bottom").toString(), QStringLiteral("medium"));
        EXPECT_EQ(v(t.celula, "alin").toString(), QString::fromLatin1(t.alinhamento));
    }
    EXPECT_EQ(v("B7", "v").toString(), QStringLiteral("P1"));
    EXPECT_EQ(v("C7", "v").toDouble(), 2.5);
    // The currency format shows negatives in parentheses.
    EXPECT_EQ(v("C7", "fmt").toString(), QStringLiteral("#,##0.00_);(#,##0.00)"));
    // A positive value must not be red.
    EXPECT_NE(v("C7", "cor").toString(), QStringLiteral("FFFF0000"));
    EXPECT_EQ(v("D7", "v").toString(), QStringLiteral("05/03/2026"));
    // The colour tag is taken out of a text and the text goes up in case.
    EXPECT_EQ(v("B8", "v").toString(), QStringLiteral("P2"));
    // The negative value is read back as a number, and its red comes from the font, not from the
    // format.
    EXPECT_EQ(v("C8", "v").toDouble(), -10);
    EXPECT_EQ(v("C8", "fmt").toString(), QStringLiteral("#,##0.00_);(#,##0.00)"));
    EXPECT_EQ(v("C8", "cor").toString(), QStringLiteral("FFFF0000"));
    // D8 is absent because the empty date leaves the cell without a value and without bold.
    EXPECT_FALSE(c.contains(QStringLiteral("D8")));
    // Nothing is written to A1, since the base class starts its output at B2.
    EXPECT_FALSE(c.contains(QStringLiteral("A1")));
}

TEST_F(ExcelDataSetHandleTest, TheHooksRunInTheirOrderAndMayChangeTheCells)
{
    m_ds.First();
    // Records are deleted until only the first remains, so each per-row hook appears once in the
    // expected sequence.
    while (m_ds.RecordCount() > 1)
        m_ds.Delete();
    Registrador excel;
    excel.SetArquivo(m_dir.filePath(QStringLiteral("ganchos.xlsx")));
    excel.Exporta(&m_ds, QString());
    // Setup runs once; then for the single data row come BeforeRow, a BeforeCell, EscreveCampo and
    // AfterCell triple for each field in order, then AfterRow, and AfterExport runs once. The
    // column-title row triggers no hooks.
    EXPECT_EQ(excel.Ordem.join(QLatin1Char(' ')),
              QStringLiteral("Inicializa BeforeRow BeforeCell EscreveCampo:PRODUTO AfterCell BeforeCell "
                             "EscreveCampo:VALOR AfterCell BeforeCell EscreveCampo:DATA AfterCell AfterRow AfterExport"));
    const QJsonObject c = LePlanilha(excel.Arquivo());
    // No title: the column titles stand at the start cell, the row under them.
    EXPECT_EQ(c.value(QStringLiteral("A1")).toObject().value(QStringLiteral("v")).toString(), QStringLiteral("PRODUTO"));
    // C2 is the DATA cell of the one data row under the titles, and it is bold only because
    // AfterCell set it.
    EXPECT_TRUE(c.value(QStringLiteral("C2")).toObject().value(QStringLiteral("b")).toBool());
}

TEST_F(ExcelDataSetHandleTest, AFileThatCannotBeWrittenIsRefusedWithItsCause)
{
    TExcelDataSetHandle excel;
    // The folders in this path do not exist, so the sheet cannot be written.
    excel.SetArquivo(m_dir.filePath(QStringLiteral("nao/existe/x.xlsx")));
    try {
        excel.Exporta(&m_ds, QStringLiteral("x"));
        FAIL();
    } catch (const EKxError& e) {
        // The message starts with the outer error and puts the cause on the next line after CRLF.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("-Não foi possível iniciar")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\r\nNão foi possível gravar a planilha")));
    }
    // A failed export hands no file to the opener.
    EXPECT_TRUE(m_abertos.isEmpty());
    // Even on failure, the export leaves the data set's controls enabled.
    EXPECT_FALSE(m_ds.ControlsDisabled());
}

TEST(ExcelHandleTest, CellsAndRangesByName)
{
    const struct {
        const char* nome;
        int linha, coluna;
        bool valido;
    } casos[] = {{"A1", 1, 1, true}, {"b12", 12, 2, true}, {"$AA$3", 3, 27, true}, {"1A", 0, 0, false}, {"", 0, 0, false}};
    for (const auto& c : casos) {
        int l = 0, col = 0;
        EXPECT_EQ(TExcelHandle::ParseCelula(QString::fromLatin1(c.nome), &l, &col), c.valido) << c.nome;
        // Row and column are checked only for the valid names.
        if (c.valido) {
            EXPECT_EQ(l, c.linha);
            EXPECT_EQ(col, c.coluna);
        }
    }
    TExcelHandle excel;
    // A blank second name gives a one-cell area, so C4 has row 4 and column 3 at both corners.
    const TExcelArea unica = excel.Range(QStringLiteral("C4"), QStringLiteral("  ")).Range;
    EXPECT_EQ(unica.Linha1, 4);
    EXPECT_EQ(unica.Coluna2, 3);
    // Corners given in reverse are ordered, so D5:B2 becomes rows 2 to 5 and columns 2 to 4.
    const TExcelArea area = excel.Range(QStringLiteral("D5"), QStringLiteral("B2")).Range;
    EXPECT_EQ(area.Linha1, 2);
    EXPECT_EQ(area.Coluna1, 2);
    EXPECT_EQ(area.Linha2, 5);
    EXPECT_EQ(area.Coluna2, 4);
    // "X" has no row number, so it cannot name a cell and the call throws.
    EXPECT_THROW(excel.Range(QStringLiteral("X")), EKxError);
    // The mask with "." for thousands and "," for decimals comes out with the two separators
    // swapped: "#.##0,00000" becomes "#,##0.00000".
    EXPECT_EQ(TExcelHandle::FormatoArquivo(QStringLiteral("#.##0,00000")), QStringLiteral("#,##0.00000"));
}

}  // namespace

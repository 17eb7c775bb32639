// Measures the listings: 100.000 rows of 10 columns written as an HTML page
// with two group levels and their totals, and as an .xlsx sheet through the
// export handle, each saved to a file on the disk.
//
// Ceilings, in the same run over the same rows: a plain loop writing the same
// cells' texts to a text stream, and a plain loop of direct libxlsxwriter
// calls writing the same values. Goals: HTML within 3x, .xlsx within 2x.
#include "benchcomum.h"
#include "exceldatasethandle.h"
#include "htmlhandle.h"
#include "kxclientdataset.h"
#include "kxfield.h"
#include "kxrounding.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QTime>
#include <QVector>

#include <xlsxwriter.h>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Builds one in-memory client dataset of kLinhas rows and times the HTML report handle and the
// .xlsx export handle over it, each against a plain writer. Mede alternates each handle run with
// its ceiling and returns both medians. HtmlSimples and XlsxSimples walk the same dataset with
// First/Next and write cell by cell. Every writer moves the dataset's one cursor and overwrites
// one of the same two files, so the runs must follow one another.
const int kLinhas = KxBench::Tamanho(100000, 40);
const int kRepeticoes = KxBench::Tamanho(5, 1);

// Copies name, type, size and precision into a field definition; callers pass size before
// precision, as in Def("TOTAL", ftBCD, 2, 18).
TKxFieldDef Def(const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    d.Precision = precisao;
    return d;
}

void Preenche(TKxClientDataSet& ds)
{
    // The ten fields must exist, through CreateDataSet, before the display masks can be set on the
    // three BCD fields by name.
    ds.FieldDefs() = {Def("VENDEDOR", ftString, 40), Def("CLIENTE", ftString, 40), Def("PRODUTO", ftString, 20),
                      Def("DESCRICAO", ftString, 60), Def("QTDE", ftInteger), Def("DATA", ftDate),
                      Def("UNITARIO", ftBCD, 4, 18), Def("DESCONTO", ftBCD, 2, 18), Def("TOTAL", ftBCD, 2, 18),
                      Def("HORAS", ftTime)};
    ds.CreateDataSet();
    for (const char* nome : {"UNITARIO", "DESCONTO", "TOTAL"})
        ds.FieldByName(QString::fromLatin1(nome))->DisplayFormat = QStringLiteral("#,##0.00");
    // Controls stay disabled for the whole bulk append and are enabled again once it ends.
    ds.DisableControls();
    for (int i = 0; i < kLinhas; ++i) {
        ds.Append();
        // Rows are filled already grouped. i / 10000 gives sellers of 10,000 consecutive rows, and
        // i / 100 gives clients of 100 rows, each client inside one seller because 10,000 is a
        // multiple of 100; row 12,345 is seller 1, client 123.
        ds.Fields(0)->SetAsString(QStringLiteral("VENDEDOR %1").arg(i / 10000));
        ds.Fields(1)->SetAsString(QStringLiteral("CLIENTE %1").arg(i / 100));
        ds.Fields(2)->SetAsString(QStringLiteral("P%1").arg(i % 997));
        // The accented letter and the ampersand make every writer deal with encoding and escaping.
        ds.Fields(3)->SetAsString(QStringLiteral("PRODUTO DE TESTE NÚMERO %1 & CIA").arg(i % 997));
        ds.Fields(4)->SetAsInteger(i % 50 + 1);
        ds.Fields(5)->SetAsDate(QDate(2026, 1, 1).addDays(i % 365));
        ds.Fields(6)->SetAsBCD(TKxDecimal(123456 + i, 4));
        ds.Fields(7)->SetAsBCD(TKxDecimal(i % 1000, 2));
        ds.Fields(8)->SetAsBCD(TKxDecimal(1000000 + i * 7, 2));
        // Seconds wrap within one day: row 3,661 gets 01:01:01.
        ds.Fields(9)->SetAsTime(QTime(0, 0).addSecs(i % 86400));
        ds.Post();
    }
    ds.EnableControls();
}

// The two runs alternate, so that a change in the machine's load touches
// both alike; the median of each.
std::pair<double, double> Mede(const std::function<void()>& passo, const std::function<void()>& teto)
{
    // Times are in seconds, and the medians are taken separately, each over its own kRepeticoes
    // runs.
    QVector<double> tempos, tetos;
    for (int r = 0; r < kRepeticoes; ++r) {
        QElapsedTimer t;
        t.start();
        passo();
        tempos << t.nsecsElapsed() / 1e9;
        t.restart();
        teto();
        tetos << t.nsecsElapsed() / 1e9;
    }
    return {KxBenchMedian(tempos), KxBenchMedian(tetos)};
}

// The cells' texts as the listing shows them, to a text stream.
void HtmlSimples(TKxClientDataSet& ds, const QString& arquivo)
{
    QFile f(arquivo);
    // If the file cannot be opened, the function returns at once without writing anything.
    if (!f.open(QIODevice::WriteOnly))
        return;
    QTextStream s(&f);
    // QTextStream flushes and QFile closes when they leave scope at the end of the function, so
    // writing the file is inside the timed call.
    s.setEncoding(QStringConverter::Utf8);
    s << "<html><body><table>";
    const int n = ds.FieldCount();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        s << "<tr>";
        for (int c = 0; c < n; ++c) {
            const TKxField* campo = ds.Fields(c);
            s << "<td>";
            // BCD cells are formatted from their value through the field's display mask, while
            // other cells use the display text with HTML escaping.
            if (campo->DataType() == ftBCD)
                s << FormatByMask(campo->DisplayFormat, campo->AsBCD().ToDouble());
            else
                s << campo->DisplayText().toHtmlEscaped();
            s << "</td>";
        }
        s << "</tr>";
    }
    s << "</table></body></html>";
}

void XlsxSimples(TKxClientDataSet& ds, const QString& arquivo)
{
    lxw_workbook* pasta = workbook_new(QFile::encodeName(arquivo).constData());
    lxw_worksheet* folha = workbook_add_worksheet(pasta, nullptr);
    lxw_format* numero = workbook_add_format(pasta);
    // Number cells use a mask that shows negatives in parentheses, in 8-point Arial like the text
    // cells; the date format sets only a number format.
    format_set_num_format(numero, "#,##0.00_);(#,##0.00)");
    format_set_font_name(numero, "Arial");
    format_set_font_size(numero, 8);
    lxw_format* texto = workbook_add_format(pasta);
    format_set_font_name(texto, "Arial");
    format_set_font_size(texto, 8);
    lxw_format* data = workbook_add_format(pasta);
    format_set_num_format(data, "dd/mm/yyyy");
    // Day 0 of Excel's serial dates: 2026-01-01 lies 46,023 days after it, which is the serial
    // Excel shows as that date.
    const QDate base(1899, 12, 30);
    const int n = ds.FieldCount();
    // Data starts at row 1 and column 1, both zero-based in libxlsxwriter, so the first row and
    // the first column stay empty.
    lxw_row_t linha = 1;
    for (ds.First(); !ds.Eof(); ds.Next(), ++linha) {
        for (int c = 0; c < n; ++c) {
            const TKxField* campo = ds.Fields(c);
            switch (campo->DataType()) {
            case ftBCD:
                worksheet_write_number(folha, linha, lxw_col_t(c + 1), campo->AsBCD().ToDouble(), numero);
                break;
            case ftDate:
                worksheet_write_number(folha, linha, lxw_col_t(c + 1), double(base.daysTo(campo->AsDate())), data);
                break;
            // Integers and times are written as their display texts, not as numbers.
            default:
                worksheet_write_string(folha, linha, lxw_col_t(c + 1), campo->DisplayText().toUtf8().constData(),
                                       texto);
                break;
            }
        }
    }
    // workbook_close writes the file and frees the workbook together with its formats.
    workbook_close(pasta);
}

}  // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    TExcelHandle::AbreArquivo = nullptr;
    TKxClientDataSet ds;
    Preenche(ds);
    const QString html = bench.Folder().filePath(QStringLiteral("lista.html"));
    const QString xlsx = bench.Folder().filePath(QStringLiteral("lista.xlsx"));

    // A new handle is made for each run, so its groups and totals start empty every time. The
    // outer group is VENDEDOR and the inner one CLIENTE, which matches the nesting Preenche fills
    // the rows in.
    const auto [tHtml, tHtmlSimples] = Mede([&] {
        THtmlHandle h;
        h.TotalFields = {QStringLiteral("TOTAL")};
        h.BreakFields = {QStringLiteral("VENDEDOR")};
        h.AddHeaderLine(QStringLiteral("Empresa: BENCH"));
        h.AddGroup({QStringLiteral("VENDEDOR")}, QStringLiteral("Vendedor"), {QStringLiteral("VENDEDOR")},
                   {QStringLiteral("TOTAL"), QStringLiteral("HORAS")});
        h.AddGroup({QStringLiteral("CLIENTE")}, QStringLiteral("Cliente"), {QStringLiteral("CLIENTE")},
                   {QStringLiteral("QTDE"), QStringLiteral("TOTAL")});
        h.BuildReport(&ds, QStringLiteral("Listagem"));
        h.SaveToFile(html);
    }, [&] { HtmlSimples(ds, html); });
    // The export handle writes to the same path as XlsxSimples, so each run overwrites the file
    // the other one wrote.
    const auto [tXlsx, tXlsxSimples] = Mede([&] {
        TExcelDataSetHandle e;
        e.SetArquivo(xlsx);
        e.Exporta(&ds, QStringLiteral("Listagem"));
    }, [&] { XlsxSimples(ds, xlsx); });

    // Rows per second use kLinhas: 100,000 rows in 0.25 s print 400000.
    const auto linha = [](const char* nome, double t) {
        std::printf("%-28s %8.3f s %10.0f rows/s\n", nome, t, kLinhas / t);
    };
    std::printf("%d rows of 10 columns, median of %d runs\n", kLinhas, kRepeticoes);
    linha("HTML, two group levels", tHtml);
    linha("HTML, plain text stream", tHtmlSimples);
    linha(".xlsx, export handle", tXlsx);
    linha(".xlsx, direct libxlsxwriter", tXlsxSimples);
    // The goals are only printed; the program exits 0 whatever the ratios are.
    std::printf("HTML ratio %.2fx (goal 3x): %s\n", tHtml / tHtmlSimples, tHtml / tHtmlSimples <= 3 ? "met" : "NOT met");
    std::printf(".xlsx ratio %.2fx (goal 2x): %s\n", tXlsx / tXlsxSimples, tXlsx / tXlsxSimples <= 2 ? "met" : "NOT met");
    // The plain writers lay the rows out without groups or styles: no like result to compare.
    KxBenchResultado("listagens/html", tHtml, tHtmlSimples, "s", TKxBenchMeta::Razao(3), std::nullopt);
    KxBenchResultado("listagens/xlsx", tXlsx, tXlsxSimples, "s", TKxBenchMeta::Razao(2), std::nullopt);
    return 0;
}

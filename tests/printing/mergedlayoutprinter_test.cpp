// Layout printers: the registry by name, the walk over pages and items, and
// the dot-matrix printer's start-of-page codes and styles from fonts.
#include "mergedlayoutmatricprinter.h"
#include "mergedlayoutprinter.h"

#include "kxprintertext.h"
#include "mergedlayout.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class TPrinterGravador final : public TMergedLayoutPrinter {
public:
    explicit TPrinterGravador(TMergedLayout* merged, QStringList* calls) : TMergedLayoutPrinter(merged), m_calls(calls) {}
    void BeginPrint() override { m_calls->append(QStringLiteral("BeginPrint")); }
    void BeginPage() override { m_calls->append(QStringLiteral("BeginPage")); }
    void EndPage() override { m_calls->append(QStringLiteral("EndPage")); }
    void EndPrint() override { m_calls->append(QStringLiteral("EndPrint")); }
    void PrintText(int x, int y, const TLayoutFont&, const QString& text) override
    {
        m_calls->append(QStringLiteral("PrintText(%1,%2,%3)").arg(x).arg(y).arg(text));
    }

private:
    QStringList* m_calls;
};

TLayoutPrintCoord* Item(TLayoutPrintPage* page, int left, int top, const QString& text, int size = 10, int style = 0)
{
    TLayoutPrintCoord* item = page->Items()->AddItem();
    item->Place(left, top, text);
    item->Font()->SetSize(size);
    item->Font()->SetStyle(style);
    return item;
}

TEST(MergedLayoutPrinter, ANameRegisteredTwiceKeepsItsFirstClassAndIsFoundInAnyCase)
{
    TMergedLayout merged;
    QStringList calls;
    TMergedLayoutPrinter::RegisterPrinterClass(QStringLiteral("matricial"), [&](TMergedLayout* m) {
        return std::make_unique<TPrinterGravador>(m, &calls);
    });
    const auto printer = TMergedLayoutPrinter::CreatePrinter(QStringLiteral("Matricial"), &merged);
    EXPECT_NE(dynamic_cast<TMergedLayoutMatricPrinter*>(printer.get()), nullptr);
    EXPECT_EQ(TMergedLayoutPrinter::CreatePrinter(QStringLiteral("LASER"), &merged), nullptr);
}

TEST(MergedLayoutPrinter, PagesAndItemsAreWalkedInOrderAndMultiLineTextsGoOneLineLower)
{
    TMergedLayout merged;
    Item(merged.AddPage(), 3, 5, QStringLiteral("um\r\ndois"));
    TLayoutPrintPage* segunda = merged.AddPage();
    Item(segunda, 0, 0, QString());
    Item(segunda, 7, 1, QStringLiteral("fim"));
    QStringList calls;
    TMergedLayoutPrinter::RegisterPrinterClass(QStringLiteral("GRAVADOR"), [&](TMergedLayout* m) {
        return std::make_unique<TPrinterGravador>(m, &calls);
    });
    TMergedLayoutPrinter::CreatePrinter(QStringLiteral("gravador"), &merged)->Print();
    EXPECT_EQ(calls, QStringList({"BeginPrint", "BeginPage", "PrintText(3,5,um)", "PrintText(3,6,dois)", "EndPage",
                                  "BeginPage", "PrintText(0,0,)", "PrintText(7,1,fim)", "EndPage", "EndPrint"}));
}

struct TInicioCase {
    const char* nome;
    bool descondensada;
    const char* linhas;
    QString kind;
    QByteArray inicio;
};

class MatricPrinterStart : public ::testing::TestWithParam<TInicioCase> {};

// Every page starts with the kind's initialisation, the chosen condensed
// code, the line spacing and the normal letter; the condensed style itself
// then adds no codes.
TEST_P(MatricPrinterStart, PagesStartWithTheInitialisationOfTheKindAndSettings)
{
    const TInicioCase& c = GetParam();
    TKxTestDatabase db;
    // A folder of this case and process: the shards run the cases side by side.
    const QString arquivo = TKxTestDatabase::WorkDir() + QStringLiteral("/inicio-%1-%2")
                                                             .arg(QString::fromLatin1(c.nome))
                                                             .arg(QCoreApplication::applicationPid());
    QDir().mkpath(arquivo);
    kxsql::Exec(db.Connection(),
                QStringLiteral("UPDATE CONFIGGERAL SET ATIVAIMPRDESCONDENSADA = :A, DIRETORIOTEMPORARIOPADRAO = :D"),
                {{QStringLiteral("A"), c.descondensada ? QStringLiteral("1") : QStringLiteral("0")},
                 {QStringLiteral("D"), arquivo}});
    TMergedLayout merged;
    merged.LineForInch = QString::fromLatin1(c.linhas);
    merged.PrinterKind = c.kind;
    merged.ToFile = true;
    TLayoutPrintPage* page = merged.AddPage();
    Item(page, 1, 0, QStringLiteral("B"), 8, fsLayoutBold | fsLayoutUnderline);  // condensed and bold only
    Item(page, 1, 1, QStringLiteral("E"), 12, fsLayoutItalic);                   // expanded and italic
    TMergedLayoutPrinter::CreatePrinter(QStringLiteral("MATRICIAL"), &merged)->Print();

    QFile f(TMergedLayoutMatricPrinter::ArquivoNota());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), c.inicio + "\x1b\x47" "B\x1b\x48\r\n\x1b\x34\x1b\x57\x01" "E\x1b\x35\x1b\x57" +
                               QByteArray(1, '\0') + "\r\n \r\n")
        << c.nome;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, MatricPrinterStart,
    ::testing::Values(
        TInicioCase{"EpsonCondensado8", false, "1/8", QStringLiteral("Padrão Epson"), QByteArray("\x1b\x40\x0f\x1b\x30")},
        TInicioCase{"EpsonDescondensado6", true, "1/6", QStringLiteral("Padrão Epson"),
                    QByteArray("\x1b\x40\x12\x1b\x32")},
        TInicioCase{"LaserUsaGenerica", false, "1/6", QStringLiteral("Padrão HP Laser/DeskJet"),
                    QByteArray("\x1b\x32\x1b\x78\x00\x0f\x1b\x32\x1b\x78\x00", 11)},
        TInicioCase{"OutroTipoFicaEpson", false, "", QStringLiteral("Outra"), QByteArray("\x1b\x40\x0f\x1b\x30")}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace

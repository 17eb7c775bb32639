// The text printer: the bytes a page sends for each printer kind (control
// codes around styled texts, accents as letter, backspace and sign,
// Windows-1252), the file and raw routes, and a raw write that falls short.
#include "kxprintertext.h"

#include "kxexception.h"
#include "kxsysutils.h"
#include "rawprinter.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// With a negative length the array ends at the first zero byte; passing the length keeps embedded
// zero bytes, which the Generica initialisation and several off codes contain.
QByteArray B(const char* s, int n = -1)
{
    return n < 0 ? QByteArray(s) : QByteArray(s, n);
}

// A file that cannot be opened reads as an empty array, so a missing output file fails the
// comparison instead of throwing.
QByteArray LerArquivo(const QString& nome)
{
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Each caller starts from a path with no file left by an earlier run. QFile::remove removes only a
// file, so a folder of that name survives, which is why the folder test clears its folder itself.
QString ArquivoTeste(const QString& nome)
{
    const QString dir = TKxTestDatabase::WorkDir();
    QDir().mkpath(dir);
    const QString caminho = QDir(dir).filePath(nome);
    QFile::remove(caminho);
    return caminho;
}

// One printer kind with the exact bytes expected for its initialisation and for switching bold on
// and off; nome labels the instance and its failures.
struct TKindCase {
    const char* nome;
    TTipoImpressora tipo;
    QByteArray inicializacao;
    QByteArray negritoOn;
    QByteArray negritoOff;
};

class KxPrinterTextKinds : public ::testing::TestWithParam<TKindCase> {};

// Every page starts with the kind's initialisation; a styled text gets its on
// codes at its column and, with UseCmdOut, the off codes one character after
// the character that follows it (printed forms were aligned on that place).
TEST_P(KxPrinterTextKinds, PageBytesCarryTheKindsCodes)
{
    const TKindCase& c = GetParam();
    TKxPrinterText tp;
    tp.SetTipoImpressora(c.tipo);
    tp.UseCmdOut = true;
    tp.SetLinhas(3);
    tp.NovaPagina();
    tp.Escreve(0, 0, QString(), {etInicializacao});
    tp.Escreve(1, 1, QStringLiteral("XXXXXXXX"), {});
    tp.Escreve(1, 3, QStringLiteral("AB"), {etNegrito});

    // The trailing " \r\n" comes after the three page lines; it is there because EjectWhenEndPage
    // was left at its default, unlike the other tests that turn it off.
    const QByteArray esperado = c.inicializacao + "\r\n" + "XX" + c.negritoOn + "ABX" + c.negritoOff + "XXX\r\n" +
                                "\r\n" + " \r\n";
    EXPECT_EQ(tp.BytesDaPagina(), esperado) << c.nome;

    // The same page is turned into bytes again without rewriting it, so the page keeps its styles
    // apart from its text.
    tp.UseCmdOut = false;  // nothing switches the style off
    EXPECT_EQ(tp.BytesDaPagina(), c.inicializacao + "\r\nXX" + c.negritoOn + "ABXXXX\r\n\r\n \r\n") << c.nome;
}

// The name generator uses nome, so each instance is reported as Kinds/.../Epson, HP or Generica.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KxPrinterTextKinds,
    ::testing::Values(TKindCase{"Epson", tiEpson, B("\x1b\x40"), B("\x1b\x47"), B("\x1b\x48")},
                      TKindCase{"HP", tiHP, B("\x1b&l6D\x1b(s0S"), B("\x1b(s3B"), B("\x1b(s0B")},
                      TKindCase{"Generica", tiGenerica, B("\x1b\x32\x1b\x78\x00", 5), B("\x1b\x47"),
                                B("\x1b\x48")}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(KxPrinterText, WritesLeftToRightKeepTheirCodesAtTheirColumnsAndOverwriteInPlace)
{
    // Without ejecting, the page bytes end at the last line's "\r\n".
    TKxPrinterText tp;
    tp.UseCmdOut = true;
    tp.EjectWhenEndPage = false;
    tp.SetLinhas(1);
    tp.NovaPagina();
    tp.Escreve(0, 1, QStringLiteral("ABCDEFGHIJ"), {});
    // Columns count from 1, so "xy" at column 1 overwrites A and B but keeps the rest of the line.
    tp.Escreve(0, 1, QStringLiteral("xy"), {etCondensado});
    // "zz" replaces F and G with two styles at once; both styles' on codes go out together before
    // it, and both off codes go out together after the H that follows.
    tp.Escreve(0, 6, QStringLiteral("zz"), {etExpandido, etSublinhado});
    EXPECT_EQ(tp.Pagina().at(0), QStringLiteral("xyCDEzzHIJ"));
    // The condensed off codes land after C, one character past "y", while its on codes sit right
    // before "x".
    EXPECT_EQ(tp.BytesDaPagina(), B("\x0fxyC\x12") + "DE" + B("\x1b\x2d\x01\x1b\x57\x01") + "zzH" +
                                      B("\x1b\x2d\x00\x1b\x57\x00", 6) + "IJ\r\n");
}

TEST(KxPrinterText, AccentsBecomeLetterBackspaceAndSignOtherLettersStayWindows1252)
{
    TKxPrinterText tp;
    tp.EjectWhenEndPage = false;
    tp.SetLinhas(1);
    tp.NovaPagina();
    tp.Escreve(0, 1, QStringLiteral("Ação à É Ô Õ Ç Î €"), {});
    // Each accented letter becomes base letter, backspace and sign, for example ç as c, backspace,
    // comma. Î and € have no such form here and go out as their single Windows-1252 byte.
    EXPECT_EQ(tp.BytesDaPagina(), B("Ac\b,a\b~o a\b` E\b' O\b^ O\b~ C\b, \xce \x80\r\n"));
}

TEST(KxPrinterText, ACharacterWindows1252LacksIsRefusedNamingItAndThePageStays)
{
    TKxPrinterText tp;
    tp.SetLinhas(1);
    tp.NovaPagina();
    tp.Escreve(0, 1, QStringLiteral("ok"), {});
    // The rejected text is checked before it touches the line, so none of "Łódź" is written, not
    // even the letters that Windows-1252 has.
    try {
        tp.Escreve(0, 1, QStringLiteral("Łódź"), {etNegrito});
        FAIL() << "should refuse";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.IsRefusal());
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"Ł\""))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("U+0141")));
    }
    EXPECT_EQ(tp.Pagina().at(0), QStringLiteral("ok"));
    // Set only after the refusal so the expected bytes have no eject line; the refusal itself ran
    // with the default.
    tp.EjectWhenEndPage = false;
    EXPECT_EQ(tp.BytesDaPagina(), B("ok\r\n"));  // the refused write left no codes behind
}

TEST(KxPrinterText, ALineOffThePageIsRefusedWithTheLineMessage)
{
    TKxPrinterText tp;
    tp.SetLinhas(2);
    tp.NovaPagina();
    // With two lines the valid lines are 0 and 1, so 2 is one past the end and -1 is below it;
    // both get the same message with the line number filled in.
    for (int linha : {2, -1}) {
        try {
            tp.Escreve(linha, 1, QStringLiteral("TOTAL"), {});
            FAIL() << linha;
        } catch (const EKxError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("A linha : %1 definida em : TOTAL é maior que o total de linha "
                                                  "definido: 2")
                                       .arg(linha));
        }
    }
    // Neither refused write added text to either line.
    EXPECT_EQ(tp.Pagina(), QStringList({QString(), QString()}));
}

TEST(KxPrinterText, AMalformedCodeIsRefused)
{
    // Each "#" followed by exactly three decimal digits gives one byte, and #000 yields a real
    // zero byte. The refused cases are a group with two digits, text before the first "#", a value
    // too large for a byte, and a non-digit.
    EXPECT_EQ(TKxPrinterText::DecodificaCodigo(QStringLiteral("#027#064#000")), B("\x1b\x40\x00", 3));
    for (const char* codigo : {"#27", "027#064", "#999", "#0a1"})
        EXPECT_THROW(TKxPrinterText::DecodificaCodigo(QString::fromLatin1(codigo)), EKxError) << codigo;
}

TEST(KxPrinterText, PrintingToAFileAppendsEachPage)
{
    // Imprime writes to FileName because it is set; the file does not exist yet.
    const QString arquivo = ArquivoTeste(QStringLiteral("paginas.txt"));
    TKxPrinterText tp;
    tp.FileName = arquivo;
    tp.SetLinhas(1);
    tp.NovaPagina();
    tp.Escreve(0, 1, QStringLiteral("P1"), {});
    tp.Imprime();
    // Printing the same page twice appends it twice, each copy with its eject line.
    tp.Imprime();
    EXPECT_EQ(LerArquivo(arquivo), B("P1\r\n \r\nP1\r\n \r\n"));
}

TEST(KxPrinterText, EachPageLeavesTheFileWholeAndNothingBeside)
{
    const QString pasta = ArquivoTeste(QStringLiteral("inteiro"));
    // A folder left by an earlier run is cleared so the entry listing below sees only what this
    // run writes.
    QDir(pasta).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("nota.txt"));
    TKxPrinterText tp;
    tp.FileName = arquivo;
    tp.SetLinhas(1);
    tp.NovaPagina();
    tp.Escreve(0, 1, QStringLiteral("P1"), {});
    tp.Imprime();
    // A reader that opened the file after the first page keeps reading that
    // page whole while the second is printed: the name moves to a new file.
    QFile leitor(arquivo);
    ASSERT_TRUE(leitor.open(QIODevice::ReadOnly));
    tp.NovaPagina();
    tp.Escreve(0, 1, QStringLiteral("P2"), {});
    tp.Imprime();
    EXPECT_EQ(leitor.readAll(), B("P1\r\n \r\n"));
    EXPECT_EQ(LerArquivo(arquivo), B("P1\r\n \r\nP2\r\n \r\n"));
    // Listing hidden entries too shows that no temporary or backup file is left beside the output.
    EXPECT_EQ(QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("nota.txt")});
    // A file emptied by someone else between pages starts over from what is there.
    ASSERT_TRUE(QFile::remove(arquivo));
    // Printing again with the file removed writes only the page now held, P2.
    tp.Imprime();
    EXPECT_EQ(LerArquivo(arquivo), B("P2\r\n \r\n"));
    // A folder that is not there: refused, and nothing half written anywhere.
    tp.FileName = QDir(pasta).filePath(QStringLiteral("falta/nota.txt"));
    // The parent folder is missing, so the print throws, and the listing after it shows nothing
    // was created in the existing folder.
    EXPECT_THROW(tp.Imprime(), EKxError);
    EXPECT_EQ(QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("nota.txt")});
}

// A raw output that takes at most `limite` bytes and records what happened.
struct TSaidaFalsa : TRawOutput {
    // The default limit is large enough that no write here is short. recebido and eventos point
    // into the fixture and are not owned by the fake.
    qint64 limite = 1 << 30;
    QByteArray* recebido;
    QStringList* eventos;
    bool Start(const QString& doc) override
    {
        eventos->append(QStringLiteral("start ") + doc);
        return true;
    }
    qint64 Write(const char* data, qint64 size) override
    {
        // Accepting fewer bytes than offered mimics a device that takes only part of a buffer.
        const qint64 n = std::min(size, limite);
        recebido->append(data, n);
        return n;
    }
    bool Finish() override
    {
        eventos->append(QStringLiteral("finish"));
        return true;
    }
    void Cancel() override { eventos->append(QStringLiteral("cancel")); }
};

class RawPrinterTest : public ::testing::Test {
protected:
    void Instala(qint64 limite)
    {
        // The factory receives the printer name and logs it before building a fresh fake output
        // for that job.
        TRawPrinter::SetOutputFactory([this, limite](const QString& printer) {
            m_eventos.append(QStringLiteral("printer ") + printer);
            auto s = std::make_unique<TSaidaFalsa>();
            s->limite = limite;
            s->recebido = &m_recebido;
            s->eventos = &m_eventos;
            return s;
        });
    }
    // The factory is reset after every test so the raw routes in later tests are not sent to a
    // destroyed fixture.
    void TearDown() override { TRawPrinter::SetOutputFactory({}); }

    QByteArray m_recebido;
    QStringList m_eventos;
};

TEST_F(RawPrinterTest, APageGoesAsOneJobToThePrinterInLocal)
{
    // The page is "Nota\r\n \r\n", 9 bytes counting the eject line, and the limit is far above
    // that.
    Instala(1 << 30);
    TKxPrinterText tp;
    tp.SetLocal(QStringLiteral("Fila1"));
    tp.SetLinhas(1);
    tp.NovaPagina();
    tp.Escreve(0, 1, QStringLiteral("Nota"), {});
    tp.Imprime();
    EXPECT_EQ(m_recebido, B("Nota\r\n \r\n"));
    // The whole page goes through one job: one printer lookup, one start with the document name,
    // one finish.
    EXPECT_EQ(m_eventos, QStringList({"printer Fila1", "start TWinRawPrinter Document", "finish"}));
}

TEST_F(RawPrinterTest, AShortWriteFailsThePrintAndCancelsTheJob)
{
    // With a limit of 3, the first write stores "Not" and reports 3 of the 9 page bytes, which
    // must fail the print.
    Instala(3);
    TKxPrinterText tp;
    tp.SetLocal(QStringLiteral("Fila1"));
    tp.SetLinhas(1);
    tp.NovaPagina();
    tp.Escreve(0, 1, QStringLiteral("Nota"), {});
    try {
        tp.Imprime();
        FAIL() << "short write accepted";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.IsRefusal());
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Fila1")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("3 de 9 bytes"))) << e.Message().toStdString();
    }
    // A short write ends the job with cancel, never finish.
    EXPECT_EQ(m_eventos, QStringList({"printer Fila1", "start TWinRawPrinter Document", "cancel"}));
}

TEST(RawPrinterDevice, BytesReachTheDeviceFileUnchangedAndAFailedWriteIsAnError)
{
    const QString device = ArquivoTeste(QStringLiteral("lp0"));
    {
        // The device file has to exist first; Print writes into it but does not create it.
        QFile f(device);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TRawPrinter::Print(device, B("\x1b\x40Ol\xe1\r\n"));
    EXPECT_EQ(LerArquivo(device), B("\x1b\x40Ol\xe1\r\n"));

    // "Impressora Local" is the configured device, never a queue of that name.
    const QString antes = TRawPrinter::LocalDevice();
    // Writing to /dev/full always fails, which gives a device whose write is refused.
    TRawPrinter::SetLocalDevice(QStringLiteral("/dev/full"));
    EXPECT_EQ(TRawPrinter::Device(QStringLiteral("Impressora Local")), QStringLiteral("/dev/full"));
    try {
        TRawPrinter::Print(TRawPrinter::ImpressoraLocal, B("abc"));
        FAIL() << "a write to a full device was accepted";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Impressora Local"))) << e.Message().toStdString();
    }
    // Restored so later tests see the configured local device again.
    TRawPrinter::SetLocalDevice(antes);

    // A device that is not there is never created.
    const QString ausente = ArquivoTeste(QStringLiteral("nao-existe"));
    // The missing path throws ERawPrinterException specifically, and the check after it shows no
    // file was made.
    EXPECT_THROW(TRawPrinter::Print(ausente, B("x")), ERawPrinterException);
    EXPECT_FALSE(QFile::exists(ausente));
}

TEST(KxPrinterTextDialog, TheChoiceSetsKindAndPrinterAndOnlyARealPrinterBecomesTheDefault)
{
    // The printer source lists two real printers and reports Epson2 as the default to start with.
    KxSetPrinterSource({[] { return QStringList{"HP1", "Epson2"}; }, [] { return QString("Epson2"); }});
    struct TCaso {
        const char* impressora;
        int tipo;
        TTipoImpressora esperado;
        const char* padrao;
    };
    // The kind index maps 0 to Epson, 1 to HP and 2 to Generica. The second case picks "Impressora
    // Local", which is not in the source list, so the default stays HP1 from the case before.
    for (const TCaso& c : {TCaso{"HP1", 1, tiHP, "HP1"}, TCaso{"Impressora Local", 2, tiGenerica, "HP1"},
                           TCaso{"Epson2", 0, tiEpson, "Epson2"}}) {
        // The hook stands in for the dialog: it checks the caption and writes the chosen printer
        // and kind back through its references.
        TKxPrinterText::SetSelecaoImpressoraHook([&](const QString& caption, QString& printer, int& kind) {
            EXPECT_EQ(caption, QStringLiteral("Imprimir"));
            printer = QString::fromLatin1(c.impressora);
            kind = c.tipo;
            return true;
        });
        TKxPrinterText tp;
        ASSERT_TRUE(tp.SelecionaImpressora(QStringLiteral("Imprimir")));
        EXPECT_EQ(tp.Local, QString::fromLatin1(c.impressora));
        EXPECT_EQ(tp.TipoImpressora(), c.esperado);
        EXPECT_EQ(GetDefaultPrinterName(), QString::fromLatin1(c.padrao)) << c.impressora;
    }
    // A hook that returns false is a cancelled dialog, and SelecionaImpressora reports false.
    TKxPrinterText::SetSelecaoImpressoraHook([](const QString&, QString&, int&) { return false; });
    TKxPrinterText tp;
    EXPECT_FALSE(tp.SelecionaImpressora(QStringLiteral("Imprimir")));
    // With no hook installed, selecting a printer throws instead of returning false.
    TKxPrinterText::SetSelecaoImpressoraHook({});
    EXPECT_THROW(tp.SelecionaImpressora(QStringLiteral("Imprimir")), EKxError);
    KxSetPrinterSource({});
}

} // namespace

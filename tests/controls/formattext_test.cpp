/*
 * Tests for a fixed-width and delimited text layout engine. TKxFormatText holds named records
 * (TKxColFormatList), and each record holds columns (TKxColFormat) with a format letter, 1-based
 * start and end positions and a decimal count. Engine settings such as the decimal separator,
 * leading zeros, date and time masks and line width decide how each value becomes text. Values go
 * in through setters, come out as TextoFormatado, Linha or Windows-1252 bytes, and are read back
 * through LeLinha or SetTexto. The file tests write with CriaArquivo, GravaRegistro and
 * FechaArquivo, then read with AbreArquivo, LeRegistro, Eof and FechaLeitura. A value that cannot
 * be written is an EKxError whose IsRefusal is true.
 */
#include "kxcolformat.h"
#include "kxcolformatlist.h"
#include "kxcp1252.h"
#include "kxformattext.h"

#include "kxexception.h"
#include "kxrounding.h"
#include "kxvalues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString Fixture(const char* name)
{
    // Joins the test-data folder, fixed when the tests are compiled, with the file name; only the
    // expected remittance file is read this way.
    return QStringLiteral(KOVA_CONTROLS_TEST_DATA "/") + QString::fromUtf8(name);
}

// An unreadable file gives an empty array rather than an exception, so a byte comparison simply
// fails; the fixture check asserts non-empty to tell the two cases apart.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Builds a decimal from integer units and a scale, so Dec(1250, 2) stands for 12.50; it is wrapped
// in a QVariant so it compares like any other column value.
QVariant Dec(qint64 units, int scale)
{
    return QVariant::fromValue(TKxDecimal(units, scale));
}

// --- one column written and read back

struct ColumnCase {
    const char* label;
    // One letter chosen by the test body: C text, D date, H time, N number.
    const char* formato;
    // Column width; the column is placed at positions 3 to 2 + tamanho, so two blanks always
    // precede it in the line.
    int tamanho;
    // Digits after the point for N columns; the other formats ignore it.
    int decimais;
    const char* separador;  // SeparadorDecimal
    // Copied to ZerosEsquerda; false pads numbers with blanks instead of zeros.
    bool zeros;
    const char* mascara;    // FormatoData or FormatoHora
    // Value handed to SetValue; its QVariant type (double, int, TKxDecimal, date, date-time,
    // string or invalid) decides which conversion path is exercised.
    QVariant valor;
    QByteArray escrito;     // Windows-1252 bytes of the column
    QVariant lido;          // value read back from those bytes (invalid: same as the written text)
};

// Every dated case uses 5 March 2026 so that the written digits are easy to check by eye. For
// example, "arredondado sem separador" has 987.654 with 2 decimals, which becomes 98765 units
// zero-padded to 15 positions. A separator of "N", like an empty one, writes no separator.
std::vector<ColumnCase> ColumnCases()
{
    // Kept in one variable so the date read back can be compared for equality with the one
    // written.
    const QDate marco(2026, 3, 5);
    return {
        {"texto com acentos cortado", "C", 10, 0, "", true, "", QStringLiteral("Ação é ótima!"), "ACAO E OTI", {}},
        {"sublinhado vira branco", "C", 12, 0, "", true, "", QStringLiteral("joão_silva"), "JOAO SILVA  ", {}},
        {"brancos nas pontas", "C", 6, 0, "", true, "", QStringLiteral("  rua 7  "), "RUA 7 ", {}},
        {"sinais mantidos", "C", 16, 0, "", true, "", QStringLiteral("a,b-c.d/e;f@g\\h|"), "A,B-C.D/E;F@G\\H|", {}},
        {"letras sem regra viram branco", "C", 8, 0, "", true, "", QStringLiteral("Müller è"), "M LLER  ", {}},
        {"inteiro em texto", "C", 5, 0, "", true, "", QVariant(123), "123  ", {}},
        {"nulo em texto", "C", 3, 0, "", true, "", QVariant(), "   ", {}},

        {"data nula", "D", 6, 0, "", true, "DDMMAA", QVariant(), "000000", QVariant()},
        {"data zero", "D", 6, 0, "", true, "DDMMAA", QVariant(0), "000000", QVariant()},
        {"DDMMAA", "D", 6, 0, "", true, "DDMMAA", marco, "050326", marco},
        {"DDMMAAAA", "D", 8, 0, "", true, "DDMMAAAA", marco, "05032026", marco},
        {"AAAAMMDD", "D", 8, 0, "", true, "AAAAMMDD", marco, "20260305", marco},
        {"AAMMDD", "D", 6, 0, "", true, "AAMMDD", marco, "260305", marco},
        {"DD/MM/AAAA", "D", 10, 0, "", true, "DD/MM/AAAA", marco, "05/03/2026", marco},
        {"AAAA/MM/DD", "D", 10, 0, "", true, "AAAA/MM/DD", marco, "2026/03/05", marco},
        {"DD/MM/AA", "D", 8, 0, "", true, "DD/MM/AA", marco, "05/03/26", marco},
        {"AA/MM/DD", "D", 8, 0, "", true, "AA/MM/DD", marco, "26/03/05", marco},
        {"YYYYMMDD", "D", 8, 0, "", true, "YYYYMMDD", QDateTime(marco, QTime(10, 0)), "20260305", marco},
        {"data nula com barras", "D", 10, 0, "", true, "DD/MM/AAAA", QVariant(), "00/00/0000", QVariant()},
        {"data menor que a coluna", "D", 8, 0, "", true, "DDMMAA", marco, "050326  ", marco},

        {"HHMM em seis posições", "H", 6, 0, "", true, "HHMM", QTime(14, 30), "143000", QTime(14, 30)},
        {"HHMMSS", "H", 6, 0, "", true, "HHMMSS", QTime(14, 30, 5), "143005", QTime(14, 30, 5)},
        {"HH:MM", "H", 5, 0, "", true, "HH:MM", QTime(9, 5), "09:05", QTime(9, 5)},
        {"HH:MM:SS de data e hora", "H", 8, 0, "", true, "HH:MM:SS", QDateTime(marco, QTime(23, 59, 58)), "23:59:58",
         QTime(23, 59, 58)},

        {"arredondado sem separador", "N", 15, 2, "N", true, "", 987.654, "000000000098765", Dec(98765, 2)},
        {"decimais implícitos", "N", 10, 2, "", true, "", 12.5, "0000001250", Dec(1250, 2)},
        {"vírgula", "N", 10, 2, "V", true, "", 12.5, "0000012,50", Dec(1250, 2)},
        {"ponto", "N", 10, 2, "P", true, "", 12.5, "0000012.50", Dec(1250, 2)},
        {"inteiro", "N", 10, 0, "", true, "", QVariant(42), "0000000042", QVariant(qint64(42))},
        {"meio arredonda para cima", "N", 5, 0, "", true, "", 12.5, "00013", QVariant(qint64(13))},
        {"2,675 vira 2,68", "N", 6, 2, "V", true, "", 2.675, "002,68", Dec(268, 2)},
        {"moeda", "N", 13, 2, "", true, "", Dec(1234567, 4), "0000000012346", Dec(12346, 2)},
        {"texto com milhar", "N", 12, 2, "", true, "", QStringLiteral("R$ 1.234,56"), "000000123456", Dec(123456, 2)},
        {"texto que não é número", "N", 4, 0, "", true, "", QStringLiteral("abc"), "0000", QVariant(qint64(0))},
        {"nulo", "N", 10, 2, "V", true, "", QVariant(), "0000000,00", Dec(0, 2)},
        {"cabe exatamente", "N", 5, 0, "", true, "", QVariant(99999), "99999", QVariant(qint64(99999))},
        {"negativo com sinal", "N", 10, 2, "", true, "", -12.5, "-000001250", Dec(-1250, 2)},
        {"negativo com vírgula", "N", 10, 2, "V", true, "", -12.5, "-000012,50", Dec(-1250, 2)},
        {"sem zeros à esquerda", "N", 10, 2, "V", false, "", 12.5, "     12,50", Dec(1250, 2)},
        {"sem zeros, negativo", "N", 6, 0, "", false, "", QVariant(-42), "   -42", QVariant(qint64(-42))},
    };
}

// Empty fixture; each instance gets one ColumnCase through GetParam.
class ColumnFormats : public ::testing::TestWithParam<ColumnCase> {};

// Each case is checked three ways: the column text alone, the column placed in a full line, and
// the value parsed back from that line.
TEST_P(ColumnFormats, WrittenAndReadBackByteForByte)
{
    const ColumnCase& c = GetParam();
    TKxFormatText engine;
    // Engine settings are assigned before the column exists; the date and time masks are set only
    // for the format that uses them.
    engine.SeparadorDecimal = QString::fromLatin1(c.separador);
    engine.ZerosEsquerda = c.zeros;
    if (c.formato[0] == 'D')
        engine.FormatoData = QString::fromLatin1(c.mascara);
    if (c.formato[0] == 'H')
        engine.FormatoHora = QString::fromLatin1(c.mascara);
    TKxColFormatList* reg = engine.AddRegistro(QStringLiteral("1"));
    // AddCol takes the name, format, first position and last position, so width tamanho 10 spans
    // positions 3 to 12.
    TKxColFormat* col = reg->AddCol(QStringLiteral("campo"), QString::fromLatin1(c.formato), 3, 2 + c.tamanho);
    col->Decimal = c.decimais;
    col->SetValue(c.valor);

    // Text columns must already be reduced to letters the code page holds, for example "Ação é
    // ótima!" becomes "ACAO E OTI" in 10 positions, so the encode here does not throw.
    const QString texto = col->TextoFormatado();
    EXPECT_EQ(KxCp1252Encode(texto), c.escrito) << c.label;

    // In a line: the column at its positions, the rest blank, the line's width kept.
    engine.TamLinha = 20 + c.tamanho;
    const QString linha = reg->Linha();
    ASSERT_EQ(linha.size(), engine.TamLinha) << c.label;
    // mid() is zero-based, so index 2 is layout position 3.
    EXPECT_EQ(linha.mid(2, c.tamanho), texto) << c.label;
    EXPECT_EQ(linha.left(2), QStringLiteral("  "));

    // Parses the whole line back into every column of the record, overwriting the value set above.
    reg->LeLinha(linha);
    // Text columns read back their padded text; numbers are compared as text through
    // KxColValueText so a double written and a decimal read compare equal; dates and times compare
    // as variants, with null dates reading back as an invalid QVariant.
    if (c.formato[0] == 'C')
        EXPECT_EQ(col->Value(), QVariant(texto)) << c.label;
    else if (c.formato[0] == 'N')
        EXPECT_EQ(col->AsString(), KxColValueText(c.lido)) << c.label;
    else
        EXPECT_EQ(col->Value(), c.lido) << c.label;
}

// Case labels hold accents and spaces, which test names cannot contain, so each case is named by
// its index instead.
INSTANTIATE_TEST_SUITE_P(Table, ColumnFormats, ::testing::ValuesIn(ColumnCases()),
                         [](const ::testing::TestParamInfo<ColumnCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

// The column spans positions 1 to 6 with 2 decimals, so 2.675 gives six digits of hundredths.
TEST(FormatText, RoundingFollowsTheCompanyMethod)
{
    TKxColFormat col;
    col.Formato = QStringLiteral("N");
    col.Inicio = 1;
    col.Fim = 6;
    col.Decimal = 2;
    // The rounding method is global state, so it is saved here and restored after the two checks
    // under method 2.
    const int before = RoundingMethod();
    SetRoundingMethod(2);
    // Under method 2, 2.675 drops to 267 while 2.676 rises to 268, so a dropped "5" alone does not
    // round up.
    col.SetValue(2.675);
    EXPECT_EQ(col.TextoFormatado(), QStringLiteral("000267"));
    col.SetValue(2.676);
    EXPECT_EQ(col.TextoFormatado(), QStringLiteral("000268"));
    SetRoundingMethod(before);
    // Same digits as FormatByMask gives with the mask the layout makes.
    for (double v : {0.005, 1.005, 123.445, 99.995, 1e-9, 0.0}) {
        col.SetValue(v);
        QString esperado = FormatByMask(QStringLiteral("0000000.00"), v).remove(u',').right(6);
        EXPECT_EQ(col.TextoFormatado(), esperado) << v;
    }
}

// A number column that was never given a value still writes zeros, here four of them for positions
// 1 to 4.
TEST(FormatText, NullNumberKeepsZeroAfterWriting)
{
    TKxColFormat col;
    col.Formato = QStringLiteral("N");
    col.Inicio = 1;
    col.Fim = 4;
    EXPECT_EQ(col.TextoFormatado(), QStringLiteral("0000"));
    // Formatting leaves zero stored as the value, so it is no longer null afterwards and reads as
    // 0 and "0".
    EXPECT_FALSE(col.Value().isNull());
    EXPECT_EQ(col.AsInteger(), 0);
    EXPECT_EQ(col.AsString(), QStringLiteral("0"));
}

struct RefusalCase {
    const char* label;
    int tamanho;
    int decimais;
    const char* separador;
    bool zeros;
    QVariant valor;
    // Only this fragment is required in the message, so the wording around it may change.
    const char* trecho;  // part of the message
};

// Traced widths: 123456 needs 6 positions against 5. 1234.5 with a comma needs 7 ("1234,50")
// against 6. -12345 needs a sixth position for the sign. 99.999 rounds to 100.00, which gives five
// digits against 4.
TEST(FormatText, NumbersThatDoNotFitAreRefusedNamingTheColumn)
{
    const std::vector<RefusalCase> cases = {
        {"largo demais", 5, 0, "", true, QVariant(123456), "não cabe"},
        {"largo demais com decimais", 6, 2, "", true, 12345.5, "não cabe"},
        {"vírgula ocupa lugar", 6, 2, "V", true, 1234.5, "não cabe"},
        {"negativo sem lugar para o sinal", 5, 0, "", true, QVariant(-12345), "sinal"},
        {"negativo sem zeros sem lugar", 3, 0, "", false, QVariant(-123), "sinal"},
        {"largo demais sem zeros", 3, 0, "", false, QVariant(1234), "não cabe"},
        {"arredondamento transborda", 4, 2, "", true, 99.999, "não cabe"},
        // A text of more digits than a number holds was written as zeros.
        {"texto de 19 dígitos", 25, 0, "", true, QVariant(QStringLiteral("1234567890123456789")), "18 dígitos"},
        {"texto de 22 dígitos com decimais", 25, 2, "", true, QVariant(QStringLiteral("12345678901234567890,12")),
         "18 dígitos"},
    };
    // A fresh engine per case keeps the separator and leading-zero settings of one case from
    // leaking into the next.
    for (const RefusalCase& c : cases) {
        TKxFormatText engine;
        engine.SeparadorDecimal = QString::fromLatin1(c.separador);
        engine.ZerosEsquerda = c.zeros;
        // The column sits at 11 to 10 + tamanho, so its width is tamanho and its name must appear
        // in the message.
        TKxColFormat* col = engine.AddRegistro(QStringLiteral("1"))
                                ->AddCol(QStringLiteral("#TITULO_VALOR"), QStringLiteral("N"), 11, 10 + c.tamanho);
        col->Decimal = c.decimais;
        col->SetValue(c.valor);
        // Any exception type other than EKxError propagates out of the test and fails it;
        // returning normally is recorded as acceptance.
        try {
            col->TextoFormatado();
            ADD_FAILURE() << c.label << ": aceito";
        } catch (const EKxError& e) {
            // Each of these is a refusal of the value, not a usage error, and the message names
            // both the column and the reason.
            EXPECT_TRUE(e.IsRefusal()) << c.label;
            EXPECT_TRUE(e.Message().contains(QStringLiteral("#TITULO_VALOR"))) << c.label << ": " << e.what();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.trecho))) << c.label << ": " << e.what();
        }
    }
}

TEST(FormatText, DateOrTimeWiderThanItsColumnIsRefused)
{
    TKxFormatText engine;
    engine.FormatoData = QStringLiteral("DD/MM/AAAA");
    // DD/MM/AAAA needs 10 positions but this column has 8 (positions 1 to 8).
    TKxColFormat* data = engine.AddRegistro(QStringLiteral("1"))->AddCol(QStringLiteral("VENC"), QStringLiteral("D"), 1, 8);
    data->SetAsDateTime(QDate(2026, 1, 2));
    EXPECT_THROW(data->TextoFormatado(), EKxError);
    // Registro finds the record just added, so the time column joins the same layout at positions
    // 9 to 10.
    TKxColFormat* hora = engine.Registro(QStringLiteral("1"))->AddCol(QStringLiteral("HORA"), QStringLiteral("H"), 9, 10);
    // Two positions cannot hold the time text in the default mask, so formatting throws.
    hora->SetValue(QTime(1, 2));
    EXPECT_THROW(hora->TextoFormatado(), EKxError);
}

// A time column with no value throws an error that is not a refusal, unlike a number with no
// value, which writes zeros.
TEST(FormatText, TimeWithoutValueIsAnError)
{
    TKxColFormat col;
    col.Formato = QStringLiteral("H");
    col.Inicio = 1;
    col.Fim = 8;
    try {
        col.TextoFormatado();
        FAIL();
    } catch (const EKxError& e) {
        EXPECT_FALSE(e.IsRefusal());
    }
    // AsDateTime throws both when the value is null and when it holds text that is not a date.
    EXPECT_THROW(col.AsDateTime(), EKxError);
    col.SetAsString(QStringLiteral("não é data"));
    EXPECT_THROW(col.AsDateTime(), EKxError);
}

// Reading uses SetTexto, which parses raw column text into a value without going through a whole
// line.
TEST(FormatText, ReadingNumbersDatesAndTimes)
{
    TKxFormatText engine;
    TKxColFormatList* reg = engine.AddRegistro(QStringLiteral("R"));
    TKxColFormat* valor = reg->AddCol(QStringLiteral("VALOR"), QStringLiteral("N"), 1, 10);
    valor->Decimal = 2;
    valor->SetTexto(QStringLiteral("0000001250"));
    // With 2 decimals "0000001250" is 12.50; AsCurrency counts in ten-thousandths, so the result
    // is 125000.
    EXPECT_EQ(valor->AsCurrency(), 125000);
    // The sign is read; a comma the engine does not write is refused.
    valor->SetTexto(QStringLiteral("-000001250"));
    EXPECT_EQ(valor->AsCurrency(), -125000);
    // AsString writes a comma and drops trailing zeros, so 12.50 shows as "12,5".
    EXPECT_EQ(valor->AsString(), QStringLiteral("-12,5"));
    // This engine's separator is empty, so a comma is text the engine never writes: the column is
    // marked invalid and its value is null.
    valor->SetTexto(QStringLiteral("-000012,50"));
    EXPECT_TRUE(valor->Invalido());
    EXPECT_TRUE(valor->Value().isNull());
    // An all-blank number reads as zero and is not marked invalid.
    valor->SetTexto(QStringLiteral("          "));
    EXPECT_FALSE(valor->Invalido());
    EXPECT_EQ(valor->AsCurrency(), 0);

    // Positions 11 to 16 use the default date mask, which these cases show reads six digits as
    // day, month and two-digit year.
    TKxColFormat* data = reg->AddCol(QStringLiteral("DATA"), QStringLiteral("D"), 11, 16);
    data->SetTexto(QStringLiteral("310226"));  // 31/02: no such day
    EXPECT_TRUE(data->Value().isNull());
    data->SetTexto(QStringLiteral("000000"));
    EXPECT_TRUE(data->Value().isNull());
    data->SetTexto(QStringLiteral("010199"));
    EXPECT_EQ(data->AsDateTime().date(), QDate(2099, 1, 1));  // below 1000: 2000 added
    // Text shorter than the mask gives a null date.
    data->SetTexto(QStringLiteral("0103"));
    EXPECT_TRUE(data->Value().isNull());

    TKxColFormat* hora = reg->AddCol(QStringLiteral("HORA"), QStringLiteral("H"), 17, 20);
    // The default time mask reads four digits as hours and minutes; "2460" is out of range and
    // gives null.
    hora->SetTexto(QStringLiteral("1430"));
    EXPECT_EQ(hora->Value(), QVariant(QTime(14, 30)));
    hora->SetTexto(QStringLiteral("2460"));
    EXPECT_TRUE(hora->Value().isNull());
    hora->SetTexto(QStringLiteral("14"));  // minutes missing count as 0
    EXPECT_EQ(hora->Value(), QVariant(QTime(14, 0)));

    // SetAsString takes the surrounding blanks off, so " 42 " is an integer.
    valor->SetAsString(QStringLiteral(" 42 "));
    EXPECT_EQ(valor->AsInteger(), 42);
    // "4,2" is not an integer, so AsInteger gives 0, yet as currency it is 4.2, which is 42000
    // ten-thousandths.
    valor->SetAsString(QStringLiteral("4,2"));
    EXPECT_EQ(valor->AsInteger(), 0);
    EXPECT_EQ(valor->AsCurrency(), 42000);
    // 12345 ten-thousandths is 1.2345, shown with a comma and all four places.
    valor->SetAsCurrency(12345);
    EXPECT_EQ(valor->AsString(), QStringLiteral("1,2345"));
}

// What a number, date or time column of a line read may hold: what the
// engine itself writes there, or blanks; anything else is refused (the value
// null, the text kept for the message), never read as the digits it holds.
TEST(FormatText, ReadingRefusesWhatTheEngineNeverWrites)
{
    // One row per text read; recusado says whether the engine must refuse the text rather than
    // accept it or read it as blank.
    struct Caso {
        const char* formato;
        int decimais;
        const char* separador;
        const char* texto;
        QVariant lido;  // null when refused or blank
        bool recusado;
    };
    // Accepted numbers: leading zeros or blanks, a leading minus, all blanks, or the configured
    // separator with exactly the column's decimals. Refused: letters, a minus or blank inside the
    // digits, a plus, trailing blanks when there are decimals, a separator that is not configured,
    // wrong digits after it, or a lone "-". Dates and times are refused for impossible values or
    // short text, while zeros or blanks read as null without refusal.
    const Caso casos[] = {
        {"N", 2, "", "0000010000", Dec(10000, 2), false},
        {"N", 2, "", "     10000", Dec(10000, 2), false},
        {"N", 2, "", "          ", Dec(0, 2), false},
        {"N", 2, "", "-000010000", Dec(-10000, 2), false},
        {"N", 2, "V", "0000100,00", Dec(10000, 2), false},
        {"N", 2, "P", "   -100.00", Dec(-10000, 2), false},
        {"N", 0, "", "42        ", QVariant(qint64(42)), false},
        {"N", 0, "", "      ", QVariant(qint64(0)), false},
        {"N", 2, "", "00000ABC10000", QVariant(), true},
        {"N", 2, "", "0000-10000", QVariant(), true},
        {"N", 2, "", "+000010000", QVariant(), true},
        {"N", 2, "", "00001 0000", QVariant(), true},
        {"N", 2, "", "10000     ", QVariant(), true},
        {"N", 2, "", "0000100,00", QVariant(), true},
        {"N", 2, "V", "0000100.00", QVariant(), true},
        {"N", 2, "V", "000010,000", QVariant(), true},
        {"N", 0, "", "-", QVariant(), true},
        {"D", 0, "", "100426", QDate(2026, 4, 10), false},
        {"D", 0, "", "000000", QVariant(), false},
        {"D", 0, "", "      ", QVariant(), false},
        {"D", 0, "", "321326", QVariant(), true},
        {"D", 0, "", "10A426", QVariant(), true},
        {"D", 0, "", "1004", QVariant(), true},
        {"H", 0, "", "1430", QTime(14, 30), false},
        {"H", 0, "", "0000", QTime(0, 0), false},
        {"H", 0, "", "    ", QVariant(), false},
        {"H", 0, "", "2460", QVariant(), true},
    };
    // Each case gets a fresh engine with fixed DDMMAA and HHMM masks, so only the separator
    // changes from case to case.
    for (const Caso& c : casos) {
        // Labels any failure with the format, the raw text and the separator, because the loop
        // itself has no case names.
        SCOPED_TRACE(std::string(c.formato) + " [" + c.texto + "] " + c.separador);
        TKxFormatText engine;
        engine.SeparadorDecimal = QString::fromLatin1(c.separador);
        engine.FormatoData = QStringLiteral("DDMMAA");
        engine.FormatoHora = QStringLiteral("HHMM");
        TKxColFormat* col =
            engine.AddRegistro(QStringLiteral("R"))->AddCol(QStringLiteral("C"), QString::fromLatin1(c.formato), 1, 10);
        col->Decimal = c.decimais;
        col->SetTexto(QString::fromLatin1(c.texto));
        EXPECT_EQ(col->Invalido(), c.recusado);
        // TextoLido keeps the raw text only when it was refused, so the error message can quote
        // it; an accepted read leaves it empty.
        EXPECT_EQ(col->TextoLido(), c.recusado ? QString::fromLatin1(c.texto) : QString());
        // Numbers are compared as text so a decimal and an integer form of the same value match.
        if (c.lido.isValid() && c.formato[0] == 'N')
            EXPECT_EQ(col->AsString(), KxColValueText(c.lido));
        else if (c.lido.isValid())
            EXPECT_EQ(col->Value(), c.lido);
        else
            EXPECT_TRUE(col->Value().isNull()) << col->AsString().toStdString();
        // The next text read starts afresh.
        col->SetTexto(QString());
        // Reading empty text clears the invalid flag left by a refused case.
        EXPECT_FALSE(col->Invalido());
    }
}

// Record names are trimmed and upper-cased, so " det " is stored as "DET" and found again as
// "det".
TEST(FormatText, UnknownColumnAbsorbsWritesAndReadsEmpty)
{
    TKxFormatText engine;
    engine.TamLinha = 10;
    TKxColFormatList* reg = engine.AddRegistro(QStringLiteral(" det "));
    EXPECT_EQ(reg->Nome(), QStringLiteral("DET"));
    // Text columns upper-case their value, so "ana" is written as "ANA".
    reg->AddCol(QStringLiteral(" nome "), QStringLiteral("C"), 1, 5)->SetAsString(QStringLiteral("ana"));
    // Adding a column whose trimmed, case-folded name already exists returns the existing column
    // and does not add another.
    EXPECT_EQ(reg->AddCol(QStringLiteral("NOME"), QStringLiteral("C"), 1, 5), reg->GetCol(0));
    EXPECT_EQ(reg->Count(), 1);
    EXPECT_EQ(reg->IndexOfCol(QStringLiteral("Nome")), 0);
    EXPECT_EQ(reg->GetCol(1), nullptr);

    // An unknown name yields a spare column rather than null; writes to it never reach the line,
    // so "XYZ" does not appear.
    TKxColFormat* spare = reg->ColByName(QStringLiteral("#NAO_EXISTE"));
    spare->SetAsString(QStringLiteral("XYZ"));
    EXPECT_EQ(reg->Linha(), QStringLiteral("ANA       "));
    // Another unknown name reads empty, so the spare does not carry the "XYZ" written above into
    // later lookups.
    EXPECT_TRUE(reg->ColByName(QStringLiteral("OUTRA"))->AsString().isEmpty());
    EXPECT_EQ(engine.Registro(QStringLiteral("det")), reg);
    // AddRegistro with an existing name returns that record, so the record count stays at one.
    EXPECT_EQ(engine.AddRegistro(QStringLiteral("DET")), reg);
    EXPECT_EQ(engine.RegistroCount(), 1);
    EXPECT_EQ(engine.Registro(QStringLiteral("X")), nullptr);
    EXPECT_EQ(engine.GetRegistro(1), nullptr);
}

// Both columns get a Padrao, but after ResetConstantes only the '#'-named one takes it back
// ("237"); the other keeps "1".
TEST(FormatText, ResetConstantesRestoresOnlyFillableColumns)
{
    TKxColFormatList reg(QStringLiteral("1"));
    TKxColFormat* macro = reg.AddCol(QStringLiteral("#BANCO"), QStringLiteral("C"), 1, 3);
    TKxColFormat* fixa = reg.AddCol(QStringLiteral("4"), QStringLiteral("C"), 4, 4);
    macro->Padrao = QStringLiteral("237");
    fixa->Padrao = QStringLiteral("X");
    macro->SetAsString(QStringLiteral("001"));
    fixa->SetAsString(QStringLiteral("1"));
    reg.ResetConstantes();
    EXPECT_EQ(macro->AsString(), QStringLiteral("237"));
    EXPECT_EQ(fixa->AsString(), QStringLiteral("1"));
    // Without an engine a line is 500 wide.
    EXPECT_EQ(reg.Linha().size(), 500);
    EXPECT_EQ(reg.Linha().left(4), QStringLiteral("2371"));
}

// A reset column keeps its old value's storage for the next one: it must read
// null meanwhile, and a copy taken before must not see the next value.
TEST(FormatText, ResetColumnReadsNullAndEarlierCopiesStayApart)
{
    // A reset column must read as invalid, and copies of its earlier values must keep what they
    // held once the column is filled again.
    TKxFormatText engine;
    engine.TamLinha = 12;
    TKxColFormatList* reg = engine.AddRegistro(QStringLiteral("1"));
    TKxColFormat* texto = reg->AddCol(QStringLiteral("#NOME"), QStringLiteral("C"), 1, 4);
    TKxColFormat* numero = reg->AddCol(QStringLiteral("#QTD"), QStringLiteral("N"), 5, 8);
    TKxColFormat* data = reg->AddCol(QStringLiteral("#DATA"), QStringLiteral("D"), 9, 12);
    // The date mask is set after the column was added, yet the line uses DDMM, so the mask is read
    // when the text is built.
    engine.FormatoData = QStringLiteral("DDMM");
    texto->SetAsString(QStringLiteral("ANA"));
    numero->SetAsInteger(12);
    data->SetAsDateTime(QDate(2026, 3, 4));
    const QVariant copiaTexto = texto->Value();
    const QVariant copiaNumero = numero->Value();
    // "ANA " fills positions 1 to 4, 12 is zero-padded to "0012", and 4 March gives "0403" under
    // DDMM.
    EXPECT_EQ(reg->Linha(), QStringLiteral("ANA 00120403"));

    // After the reset the value is not merely null but invalid, and AsString is empty.
    reg->ResetConstantes();
    for (TKxColFormat* col : {texto, numero, data}) {
        EXPECT_FALSE(col->Value().isValid()) << col->Nome().toStdString();
        EXPECT_TRUE(col->AsString().isEmpty());
    }
    EXPECT_THROW(data->AsDateTime(), EKxError);
    // Reset columns write as if empty: blanks for text and zeros for the number and the date.
    EXPECT_EQ(reg->Linha(), QStringLiteral("    00000000"));

    texto->SetAsString(QStringLiteral("BIA"));
    numero->SetAsInteger(7);
    // The copies taken before the reset still hold "ANA" and 12 after new values are set.
    EXPECT_EQ(copiaTexto.toString(), QStringLiteral("ANA"));
    EXPECT_EQ(copiaNumero.toLongLong(), 12);
    // SetAsInteger stores a 64-bit integer.
    EXPECT_EQ(numero->Value().typeId(), QMetaType::LongLong);
    // Read back after a reset: the line's text, not the old value.
    reg->ResetConstantes();
    // A line read after a reset sets each column from its own positions: "CAIO", then "0009" read
    // as 9.
    reg->LeLinha(u"CAIO00090102");
    EXPECT_EQ(texto->AsString(), QStringLiteral("CAIO"));
    EXPECT_EQ(numero->AsInteger(), 9);
}

// Callers fill columns in layout order, but any order, case or blanks must find
// the same column.
TEST(FormatText, ColByNameFindsColumnsInAnyOrderAndCase)
{
    // The names share prefixes (#CONT, #CONTA, #CONTB) and include a non-ASCII letter, so lookups
    // must match whole names and fold case beyond ASCII.
    TKxColFormatList reg(QStringLiteral("1"));
    const QStringList nomes = {QStringLiteral("#A"), QStringLiteral("#B"), QStringLiteral("#CONTA"),
                               QStringLiteral("#CONTB"), QStringLiteral("#Ç")};
    // Column i occupies the single position i + 1; positions only need to be distinct here.
    for (int i = 0; i < nomes.size(); ++i)
        reg.AddCol(nomes[i], QStringLiteral("C"), i + 1, i + 1);
    // Repeated names ("#B", "#A") check that an earlier lookup cannot change a later answer.
    // "#CONT" and the empty name must find nothing.
    const std::vector<std::pair<QString, int>> buscas = {
        {QStringLiteral("#B"), 1},       {QStringLiteral("#B"), 1},      {QStringLiteral("#conta"), 2},
        {QStringLiteral(" #CONTB "), 3}, {QStringLiteral("#A"), 0},      {QStringLiteral("#ç"), 4},
        {QStringLiteral("#CONT"), -1},   {QStringLiteral("#CONTA"), 2},  {QStringLiteral("#CONTB"), 3},
        {QStringLiteral("#Ç"), 4},       {QStringLiteral("#A"), 0},      {QStringLiteral(""), -1}};
    for (const auto& [nome, indice] : buscas) {
        EXPECT_EQ(reg.IndexOfCol(nome), indice) << nome.toStdString();
        TKxColFormat* col = reg.ColByName(nome);
        if (indice >= 0)
            EXPECT_EQ(col, reg.GetCol(indice)) << nome.toStdString();
        else
            EXPECT_TRUE(col->Nome().isEmpty()) << nome.toStdString();
    }
}

// Doubles round as their shortest decimal text would, with both company methods,
// including values right at the threshold.
TEST(FormatText, DoublesRoundAsTheirDecimalText)
{
    // Width 14 leaves room for 5e8 + 0.5 with three decimals (9 + 3 digits) and for every
    // generated value.
    TKxColFormat col;
    col.Formato = QStringLiteral("N");
    col.Inicio = 1;
    col.Fim = 14;
    const int before = RoundingMethod();
    // Method 1 rounds up when the first dropped digit is 5 or more. Method 2 rounds up only when
    // the dropped digits, read as a fraction, exceed 0.55.
    for (int metodo : {1, 2}) {
        SetRoundingMethod(metodo);
        for (int casas : {0, 2, 3}) {
            col.Decimal = casas;
            std::vector<double> valores = {2.675, 1.005, 0.125, 0.555, 0.545, 1.55, 2.5, 0.0333 * 7, 163.17, 1e-7,
                                           99999.995, 123456.7855, 1073741.8245, 5e8 + 0.5};
            // 2000 more values of the form 0.0333·i + 0.0005·i, whose binary forms sit near the
            // rounding thresholds.
            for (int i = 0; i < 2000; ++i)
                valores.push_back(0.0333 * i + i * 0.0005);
            for (double v : valores) {
                // The expected digits: the shortest text of v rounded by hand.
                const QString textoV = QString::number(v, 'f', QLocale::FloatingPointShortest);
                const qsizetype ponto = textoV.indexOf(u'.');
                QString inteiro = ponto < 0 ? textoV : textoV.left(ponto);
                QString fracao = ponto < 0 ? QString() : textoV.mid(ponto + 1);
                // The fraction is padded with zeros and cut to the decimals kept, so "5" at 2
                // decimals becomes "50".
                QString mantida = (fracao + QString(casas, u'0')).left(casas);
                const QString resto = fracao.mid(casas);
                bool sobe = false;
                if (!resto.isEmpty()) {
                    if (metodo == 2) {
                        // Both the dropped digits and "55" are padded to the same width, so a text
                        // comparison is a numeric one. For 2.675 at 2 decimals, "50" is not above
                        // "55" and the value stays 267. For 2.5 at 0 decimals, method 2 gives 2
                        // where method 1 gives 3.
                        QString r = resto, limite = QStringLiteral("55");
                        const qsizetype largura = std::max<qsizetype>(r.size(), 2);
                        r = r.leftJustified(largura, u'0');
                        limite = limite.leftJustified(largura, u'0');
                        sobe = r > limite;
                    } else {
                        sobe = resto.at(0) >= u'5';
                    }
                }
                // The integer digits followed by the kept decimals give the count of units, for
                // example "2" and "67" give 267, plus one if rounding up.
                qint64 unidades = (inteiro + mantida).toLongLong() + (sobe ? 1 : 0);
                const QString esperado = QString::number(unidades).rightJustified(14, u'0');
                col.SetValue(v);
                EXPECT_EQ(col.TextoFormatado(), esperado) << "metodo " << metodo << " casas " << casas << " v "
                                                          << textoV.toStdString();
            }
        }
    }
    // Puts back the global method that was saved before the loop.
    SetRoundingMethod(before);
}

TEST(FormatText, ColumnBeyondTheLineStandsAtItsPosition)
{
    TKxFormatText engine;
    engine.TamLinha = 5;
    TKxColFormatList* reg = engine.AddRegistro(QStringLiteral("1"));
    reg->AddCol(QStringLiteral("A"), QStringLiteral("C"), 1, 1)->SetAsString(QStringLiteral("a"));
    reg->AddCol(QStringLiteral("B"), QStringLiteral("C"), 9, 10)->SetAsString(QStringLiteral("bb"));
    // Column B at 9 to 10 lies beyond TamLinha 5, yet the line grows to reach it, with blanks
    // between the two columns.
    EXPECT_EQ(reg->Linha(), QStringLiteral("A       BB"));
    // FormataLinha lays the columns over the given text and keeps every other character, including
    // those past the last column.
    EXPECT_EQ(reg->FormataLinha(QStringLiteral("0123456789XYZ")), QStringLiteral("A1234567BBXYZ"));
}

// Each test gets its own temporary folder, and the engine writes into it unless a test sets
// another folder.
class FormatTextFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_engine.Diretorio = m_dir.path();
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    TKxFormatText m_engine;
};

TEST_F(FormatTextFiles, GravaRegistrosLaysLaterRecordsOverEarlierOnes)
{
    // Both records put T at position 1; A also fills 2 to 3 and B fills 5 to 6.
    m_engine.TamLinha = 6;
    TKxColFormatList* a = m_engine.AddRegistro(QStringLiteral("A"));
    a->AddCol(QStringLiteral("T"), QStringLiteral("C"), 1, 1)->SetAsString(QStringLiteral("a"));
    a->AddCol(QStringLiteral("X"), QStringLiteral("C"), 2, 3)->SetAsString(QStringLiteral("xx"));
    TKxColFormatList* b = m_engine.AddRegistro(QStringLiteral("B"));
    b->AddCol(QStringLiteral("T"), QStringLiteral("C"), 1, 1)->SetAsString(QStringLiteral("b"));
    b->AddCol(QStringLiteral("Y"), QStringLiteral("N"), 5, 6)->SetAsInteger(7);
    m_engine.NomeArquivo = QStringLiteral("sobre.txt");
    m_engine.CriaArquivo();
    // GravaRegistros writes one line with B laid over A: A gives "AXX   ", then B replaces
    // position 1 and sets 5 to 6 to "07", giving "BXX 07".
    m_engine.GravaRegistros({QStringLiteral("A"), QStringLiteral("B")});
    // Writing A alone after the combined line still shows "XX", so writing does not clear values.
    m_engine.GravaRegistro(QStringLiteral("A"));  // values stay after writing
    m_engine.FechaArquivo();
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("sobre.txt"))), QByteArray("BXX 07\r\nAXX   \r\n"));
}

TEST_F(FormatTextFiles, RefusedValueWritesNothing)
{
    m_engine.TamLinha = 4;
    TKxColFormatList* reg = m_engine.AddRegistro(QStringLiteral("1"));
    TKxColFormat* col = reg->AddCol(QStringLiteral("QTD"), QStringLiteral("N"), 1, 2);
    m_engine.NomeArquivo = QStringLiteral("recusa.txt");
    m_engine.CriaArquivo();
    col->SetAsInteger(5);
    m_engine.GravaRegistro(QStringLiteral("1"));
    col->SetAsInteger(500);
    // 500 needs 3 positions against 2, so the line is refused and nothing is written. An unknown
    // record name also throws.
    EXPECT_THROW(m_engine.GravaRegistro(QStringLiteral("1")), EKxError);
    EXPECT_THROW(m_engine.GravaRegistro(QStringLiteral("NAO_HA")), EKxError);
    m_engine.FechaArquivo();
    // Only the first line, "05" padded to width 4, reaches the file.
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("recusa.txt"))), QByteArray("05  \r\n"));
}

TEST_F(FormatTextFiles, DelimitedLinesSkipFirstAndLastColumn)
{
    // Columns INICIO and FIM are the first and last of the layout and never reach delimited
    // output, even with values set.
    TKxColFormatList* reg = m_engine.AddRegistro(QStringLiteral("1"));
    reg->AddCol(QStringLiteral("INICIO"), QStringLiteral("C"), 1, 1)->SetAsString(QStringLiteral("nunca"));
    reg->AddCol(QStringLiteral("NOME"), QStringLiteral("C"), 2, 10)->SetAsString(QStringLiteral("José"));
    reg->AddCol(QStringLiteral("DATA"), QStringLiteral("D"), 11, 16)->SetAsDateTime(QDate(2026, 3, 5));
    reg->AddCol(QStringLiteral("VALOR"), QStringLiteral("N"), 17, 26)->SetValue(2.5);
    reg->AddCol(QStringLiteral("GRANDE"), QStringLiteral("N"), 27, 40)->SetValue(Dec(123456789012, 2));
    reg->AddCol(QStringLiteral("VAZIO"), QStringLiteral("C"), 41, 42);
    reg->AddCol(QStringLiteral("FIM"), QStringLiteral("C"), 43, 43)->SetAsString(QStringLiteral("nunca"));
    // The separator is written without its surrounding blanks, and fields are trimmed of padding.
    m_engine.Separador = QStringLiteral(" ; ");
    m_engine.NomeArquivo = QStringLiteral("delim.csv");
    m_engine.CriaArquivo();
    m_engine.GravaRegistro(QStringLiteral("1"));
    // With SeparadorNasPontas the line also starts and ends with a separator.
    m_engine.SeparadorNasPontas = true;
    reg->ColByName(QStringLiteral("VALOR"))->SetValue(3.5);
    m_engine.GravaRegistro(QStringLiteral("1"));
    // Delimited text keeps accents as Windows-1252 bytes, but "Ω" has no byte, so the whole line
    // is refused and none of it is written.
    reg->ColByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Ω"));
    try {
        m_engine.GravaRegistro(QStringLiteral("1"));
        ADD_FAILURE() << "caractere fora da página de código aceito";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.IsRefusal());
    }
    // A record whose only column is both first and last has no fields, so with separators at the
    // ends the line is a lone ";".
    TKxColFormatList* curto = m_engine.AddRegistro(QStringLiteral("2"));
    curto->AddCol(QStringLiteral("A"), QStringLiteral("C"), 1, 1);
    m_engine.GravaRegistro(QStringLiteral("2"));
    m_engine.FechaArquivo();
    // Half to even: 2,5 gives 2 and 3,5 gives 4; a long number keeps its text.
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("delim.csv"))),
              QByteArray("Jos\xe9;05/03/2026;2;1234567890,12;\r\n"
                         ";Jos\xe9;05/03/2026;4;1234567890,12;;\r\n"
                         ";\r\n"));
}

TEST_F(FormatTextFiles, FileNameFromPattern)
{
    // The expected names take today's date at the time of the check.
    const QDate hoje = QDate::currentDate();
    const QString aammdd = hoje.toString(QStringLiteral("yyMMdd"));
    m_engine.Sequencia = 7;
    // The default pattern gives two-digit year, month and day, then the sequence in two digits,
    // then ".txt".
    m_engine.GeraNomeArquivo();
    // The default extension already has its point.
    EXPECT_EQ(m_engine.NomeArquivo, aammdd.left(2) + aammdd.mid(2, 2) + aammdd.mid(4, 2) + QStringLiteral("07.txt"));

    // Blanks in the pattern are dropped, and "SSS" writes the last three digits of 1234, giving
    // "234". The extension gets its point added.
    m_engine.FormatoNomArq = QStringLiteral("CB DDMM SSS");
    m_engine.ExtArq = QStringLiteral("REM");
    m_engine.Sequencia = 1234;
    m_engine.GeraNomeArquivo();
    EXPECT_EQ(m_engine.NomeArquivo, QStringLiteral("CB") + hoje.toString(QStringLiteral("ddMM")) + QStringLiteral("234.REM"));

    // "SAS" comes out unchanged, and an empty extension adds no point.
    m_engine.FormatoNomArq = QStringLiteral("SAS");
    m_engine.ExtArq.clear();
    m_engine.GeraNomeArquivo();
    EXPECT_EQ(m_engine.NomeArquivo, QStringLiteral("SAS"));

    m_engine.FormatoNomArq = QStringLiteral("AAAAMMDD");
    m_engine.GeraNomeArquivo();
    EXPECT_EQ(m_engine.NomeArquivo, hoje.toString(QStringLiteral("yyyyMMdd")));
}

// Whatever pattern or extension is given, the file lands in the chosen folder, never above it or
// at the root.
TEST_F(FormatTextFiles, AHostilePatternWritesInsideTheChosenFolder)
{
    m_engine.AddRegistro(QStringLiteral("1"))->AddCol(QStringLiteral("A"), QStringLiteral("C"), 1, 1)->SetAsString(QStringLiteral("x"));
    m_engine.TamLinha = 1;
    m_engine.Sequencia = 5;
    const QString escolhida = Path(QStringLiteral("a/b"));
    ASSERT_TRUE(QDir().mkpath(escolhida));
    m_engine.Diretorio = escolhida;
    // In each case separators and ".." are removed from the name: "../../SS" gives "05.REM",
    // "/../x" as extension gives "x", "A/B SS" gives "AB05.txt", and ".." with ".." gives an empty
    // name, for which no file is written.
    const struct {
        const char* padrao;
        const char* extensao;
        const char* nome;
    } casos[] = {
        {"../../SS", "REM", "05.REM"},
        {"/SS", "REM", "05.REM"},
        {"..\\..\\SS", "REM", "05.REM"},
        {"SS", "/../x", "05.x"},
        {"A/B SS", ".txt", "AB05.txt"},
        {"..", "..", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.padrao);
        m_engine.FormatoNomArq = QString::fromUtf8(caso.padrao);
        m_engine.ExtArq = QString::fromUtf8(caso.extensao);
        m_engine.GeraNomeArquivo();
        EXPECT_EQ(m_engine.NomeArquivo, QString::fromUtf8(caso.nome));
        if (m_engine.NomeArquivo.isEmpty())
            continue;
        m_engine.CriaArquivo();
        m_engine.GravaRegistro(QStringLiteral("1"));
        m_engine.FechaArquivo();
        EXPECT_EQ(ReadBytes(QDir(escolhida).filePath(m_engine.NomeArquivo)), QByteArray("X\r\n"));
    }
    // Nothing landed above the chosen folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("a")});
    EXPECT_EQ(QDir(Path(QStringLiteral("a"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("b")});
}

TEST_F(FormatTextFiles, CriaArquivoBuildsTheNameWhenEmptyAndEmptyFolderIsCurrent)
{
    m_engine.AddRegistro(QStringLiteral("1"))->AddCol(QStringLiteral("A"), QStringLiteral("C"), 1, 1)->SetAsString(QStringLiteral("x"));
    m_engine.TamLinha = 1;
    m_engine.FormatoNomArq = QStringLiteral("ARQSS");
    m_engine.ExtArq = QStringLiteral("REM");
    m_engine.Sequencia = 3;
    // NomeArquivo is empty, so CriaArquivo builds it from the pattern: "ARQ" plus the sequence 3
    // in two digits plus ".REM".
    m_engine.CriaArquivo();
    m_engine.GravaRegistro(QStringLiteral("1"));
    m_engine.FechaArquivo();
    EXPECT_EQ(m_engine.NomeArquivo, QStringLiteral("ARQ03.REM"));
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("ARQ03.REM"))), QByteArray("X\r\n"));

    const QString antes = QDir::currentPath();
    // A blank Diretorio means the current folder, so the test moves into the temporary folder and
    // moves back afterwards.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    m_engine.Diretorio = QStringLiteral("  ");
    m_engine.NomeArquivo = QStringLiteral("aqui.txt");
    m_engine.CriaArquivo();
    m_engine.GravaRegistro(QStringLiteral("1"));
    m_engine.FechaArquivo();
    m_engine.AbreArquivo();
    EXPECT_FALSE(m_engine.Eof());
    // The single written line is one position wide; TamUltimaLinha counts it without the line
    // break.
    m_engine.LeLinhaRegistro(0);
    EXPECT_EQ(m_engine.TamUltimaLinha, 1);
    EXPECT_TRUE(m_engine.Eof());
    m_engine.FechaLeitura();
    QDir::setCurrent(antes);
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("aqui.txt"))), QByteArray("X\r\n"));
}

TEST_F(FormatTextFiles, FreeingTheEngineFlushesAndClosesItsFile)
{
    {
        TKxFormatText engine;
        // A folder given with a trailing slash still joins correctly with the file name.
        engine.Diretorio = m_dir.path() + u'/';
        engine.NomeArquivo = QStringLiteral("solto.txt");
        engine.TamLinha = 3;
        engine.AddRegistro(QStringLiteral("1"))->AddCol(QStringLiteral("A"), QStringLiteral("N"), 1, 3)->SetAsInteger(1);
        engine.CriaArquivo();
        for (int i = 0; i < 3; ++i)
            engine.GravaRegistro(QStringLiteral("1"));
    }
    EXPECT_EQ(ReadBytes(Path(QStringLiteral("solto.txt"))), QByteArray("001\r\n001\r\n001\r\n"));
}

TEST_F(FormatTextFiles, OpeningAnotherFileClosesTheFirst)
{
    m_engine.TamLinha = 2;
    m_engine.AddRegistro(QStringLiteral("1"))->AddCol(QStringLiteral("A"), QStringLiteral("C"), 1, 2)->SetAsString(QStringLiteral("ab"));
    m_engine.NomeArquivo = QStringLiteral("um.txt");
    m_engine.CriaArquivo();
    m_engine.GravaRegistro(QStringLiteral("1"));
    m_engine.NomeArquivo = QStringLiteral("um.txt");
    // Opening the same name for reading while it is still open for writing closes the write first,
    // so the line is there to read.
    m_engine.AbreArquivo();
    // "ab" is not the name of any record, so LeRegistro returns empty, but the line is still
    // consumed and its length recorded.
    EXPECT_EQ(m_engine.LeRegistro(QStringLiteral("A")), QString());
    EXPECT_EQ(m_engine.TamUltimaLinha, 2);
    EXPECT_TRUE(m_engine.Eof());
    // Past the end a line reads empty.
    EXPECT_EQ(m_engine.LeRegistro(QStringLiteral("A")), QString());
    EXPECT_EQ(m_engine.TamUltimaLinha, 0);
    m_engine.FechaLeitura();
    m_engine.FechaLeitura();  // closing twice does no harm
}

TEST_F(FormatTextFiles, FileErrorsAreReported)
{
    // The folder does not exist, so creating the file fails with an error that is not a refusal
    // and names the file.
    m_engine.Diretorio = m_dir.filePath(QStringLiteral("nao/existe"));
    m_engine.NomeArquivo = QStringLiteral("x.txt");
    try {
        m_engine.CriaArquivo();
        FAIL();
    } catch (const EKxError& e) {
        EXPECT_FALSE(e.IsRefusal());
        EXPECT_TRUE(e.Message().contains(QStringLiteral("x.txt")));
    }
    EXPECT_THROW(m_engine.AbreArquivo(), EKxError);
    // Eof with no file open for reading throws instead of reporting true.
    EXPECT_THROW(m_engine.Eof(), EKxError);
    m_engine.AddRegistro(QStringLiteral("1"));
    // Writing with no file open throws, even for a known record.
    EXPECT_THROW(m_engine.GravaRegistro(QStringLiteral("1")), EKxError);
}

TEST_F(FormatTextFiles, LinesWithoutFinalBreakOrWithLfOnlyAreRead)
{
    QFile f(Path(QStringLiteral("misto.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Three lines: one ending in LF only, one in CRLF, and one with no final break; the second
    // holds two bytes above 0x7F.
    f.write("1abc\n2d\xe9\x80\r\n1xyz");
    f.close();
    TKxColFormatList* um = m_engine.AddRegistro(QStringLiteral("1"));
    um->AddCol(QStringLiteral("TIPO"), QStringLiteral("C"), 1, 1);
    um->AddCol(QStringLiteral("RESTO"), QStringLiteral("C"), 2, 4);
    TKxColFormatList* dois = m_engine.AddRegistro(QStringLiteral("2"));
    dois->AddCol(QStringLiteral("TIPO"), QStringLiteral("C"), 1, 1);
    // Record 2's RESTO runs to position 10, past its short line, so it gets only the characters
    // present.
    dois->AddCol(QStringLiteral("RESTO"), QStringLiteral("C"), 2, 10);
    m_engine.NomeArquivo = QStringLiteral("misto.txt");
    m_engine.AbreArquivo();
    QStringList lidos;
    // LeRegistro returns the code read from TIPO, and Registro(code) gives the record whose
    // columns that line has just filled.
    while (!m_engine.Eof()) {
        const QString nome = m_engine.LeRegistro(QStringLiteral("TIPO"));
        lidos << nome + u':' + m_engine.Registro(nome)->ColByName(QStringLiteral("RESTO"))->AsString();
    }
    m_engine.FechaLeitura();
    // Bytes read from the file are decoded as Windows-1252, as the second entry shows.
    EXPECT_EQ(lidos, QStringList({QStringLiteral("1:abc"), QStringLiteral("2:dé€"), QStringLiteral("1:xyz")}));
}

TEST(Cp1252, EveryByteReadsBackAsItself)
{
    // All 256 byte values, so every entry of the code page is checked both ways.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = KxCp1252Decode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0x80), QChar(0x20AC));
    EXPECT_EQ(text.at(0x9F), QChar(0x0178));
    EXPECT_EQ(text.at(0xE7), QChar(u'ç'));
    // Encoding the decoded text gives the same 256 bytes back.
    EXPECT_EQ(KxCp1252Encode(text), all);
    EXPECT_EQ(KxCp1252Byte(u'\u2014'), 0x97);
    EXPECT_EQ(KxCp1252Byte(u'\u0080'), -1);  // the byte 0x80 is the euro sign
    EXPECT_EQ(KxCp1252Byte(u'\u03A9'), -1);
    // The arrow has no Windows-1252 byte, so encoding the whole string throws.
    EXPECT_THROW(KxCp1252Encode(QStringLiteral("ok → não")), EKxError);
}

// A small remittance file: header, details with accents and amounts, trailer,
// compared with the fixture byte for byte and read back.
void BuildRemessa(TKxFormatText& engine)
{
    // Header "0", detail "1" and trailer "9" all put TIPO at position 1 and SEQ at 55 to 60, so
    // reading TIPO selects the layout. The same function builds writer and reader so both agree.
    engine.TamLinha = 60;
    engine.FormatoData = QStringLiteral("DDMMAAAA");
    TKxColFormatList* h = engine.AddRegistro(QStringLiteral("0"));
    h->AddCol(QStringLiteral("TIPO"), QStringLiteral("C"), 1, 1)->SetAsString(QStringLiteral("0"));
    h->AddCol(QStringLiteral("EMPRESA"), QStringLiteral("C"), 2, 31);
    h->AddCol(QStringLiteral("GERACAO"), QStringLiteral("D"), 32, 39);
    h->AddCol(QStringLiteral("HORA"), QStringLiteral("H"), 40, 45);
    h->AddCol(QStringLiteral("SEQ"), QStringLiteral("N"), 55, 60);
    TKxColFormatList* d = engine.AddRegistro(QStringLiteral("1"));
    d->AddCol(QStringLiteral("TIPO"), QStringLiteral("C"), 1, 1)->SetAsString(QStringLiteral("1"));
    d->AddCol(QStringLiteral("SACADO"), QStringLiteral("C"), 2, 26);
    d->AddCol(QStringLiteral("VENCIMENTO"), QStringLiteral("D"), 27, 34);
    // Amounts keep two decimals, so values held in ten-thousandths are rounded when written.
    d->AddCol(QStringLiteral("VALOR"), QStringLiteral("N"), 35, 47)->Decimal = 2;
    // Four decimals in seven positions, so a rate such as 1.25 is written as 0012500.
    d->AddCol(QStringLiteral("JUROS"), QStringLiteral("N"), 48, 54)->Decimal = 4;
    d->AddCol(QStringLiteral("SEQ"), QStringLiteral("N"), 55, 60);
    TKxColFormatList* t = engine.AddRegistro(QStringLiteral("9"));
    t->AddCol(QStringLiteral("TIPO"), QStringLiteral("C"), 1, 1)->SetAsString(QStringLiteral("9"));
    t->AddCol(QStringLiteral("QTD"), QStringLiteral("N"), 2, 7);
    t->AddCol(QStringLiteral("TOTAL"), QStringLiteral("N"), 8, 22)->Decimal = 2;
    t->AddCol(QStringLiteral("SEQ"), QStringLiteral("N"), 55, 60);
}

// One detail line's input.
struct Titulo {
    const char* sacado;
    QDate vencimento;
    // Passed to SetAsCurrency, so 1500000 is 150.00.
    qint64 valor;  // ten-thousandths
    double juros;
};

// Names with accents, an ampersand and an apostrophe; the first is longer than SACADO's 25
// positions and is cut.
const Titulo kTitulos[] = {
    {"Conceição Araújo & Filhos Ltda.", QDate(2026, 4, 10), 1500000, 0.0333},
    {"JOSÉ D'ÁVILA", QDate(2026, 12, 31), 99, 0},
    {"Ünal Öztürk", QDate(2027, 1, 1), 987654321, 1.25},
};

TEST_F(FormatTextFiles, WholeRemittanceFileMatchesTheFixture)
{
    BuildRemessa(m_engine);
    m_engine.NomeArquivo = QStringLiteral("remessa.txt");
    m_engine.CriaArquivo();
    int seq = 1;
    TKxColFormatList* h = m_engine.Registro(QStringLiteral("0"));
    h->ColByName(QStringLiteral("EMPRESA"))->SetAsString(QStringLiteral("Indústria Paraná S/A"));
    h->ColByName(QStringLiteral("GERACAO"))->SetAsDateTime(QDateTime(QDate(2026, 3, 5), QTime(8, 7, 6)));
    h->ColByName(QStringLiteral("HORA"))->SetAsDateTime(QDateTime(QDate(2026, 3, 5), QTime(8, 7, 6)));
    // seq counts lines across all three kinds of record: 1 for the header, 2 to 4 for details, 5
    // for the trailer.
    h->ColByName(QStringLiteral("SEQ"))->SetAsInteger(seq++);
    m_engine.GravaRegistro(QStringLiteral("0"));
    qint64 total = 0;
    TKxColFormatList* d = m_engine.Registro(QStringLiteral("1"));
    for (const Titulo& t : kTitulos) {
        // Clears the previous detail's values before the next is filled, so nothing carries over.
        d->ResetConstantes();
        d->ColByName(QStringLiteral("SACADO"))->SetAsString(QString::fromUtf8(t.sacado));
        d->ColByName(QStringLiteral("VENCIMENTO"))->SetAsDateTime(t.vencimento);
        d->ColByName(QStringLiteral("VALOR"))->SetAsCurrency(t.valor);
        d->ColByName(QStringLiteral("JUROS"))->SetValue(t.juros);
        d->ColByName(QStringLiteral("SEQ"))->SetAsInteger(seq++);
        m_engine.GravaRegistro(QStringLiteral("1"));
        // The total adds the unrounded ten-thousandths; the trailer then rounds it to two decimals
        // like each detail.
        total += t.valor;
    }
    TKxColFormatList* tr = m_engine.Registro(QStringLiteral("9"));
    tr->ColByName(QStringLiteral("QTD"))->SetAsInteger(3);
    tr->ColByName(QStringLiteral("TOTAL"))->SetAsCurrency(total);
    tr->ColByName(QStringLiteral("SEQ"))->SetAsInteger(seq++);
    m_engine.GravaRegistro(QStringLiteral("9"));
    m_engine.FechaArquivo();

    const QByteArray escrito = ReadBytes(Path(QStringLiteral("remessa.txt")));
    const QByteArray esperado = ReadBytes(Fixture("remessa.txt"));
    // An empty expectation means the fixture could not be read, which must not pass as a match.
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(escrito, esperado);

    // Read back through a fresh engine built the same way.
    TKxFormatText leitor;
    // A fresh engine, so the values come only from the file and not from the writer's columns.
    BuildRemessa(leitor);
    leitor.Diretorio = m_dir.path();
    leitor.NomeArquivo = QStringLiteral("remessa.txt");
    leitor.AbreArquivo();
    EXPECT_EQ(leitor.LeRegistro(QStringLiteral("TIPO")), QStringLiteral("0"));
    // Each line read back is exactly the 60 positions of the layout.
    EXPECT_EQ(leitor.TamUltimaLinha, 60);
    TKxColFormatList* lh = leitor.Registro(QStringLiteral("0"));
    // Text was written upper-case and without accents, and is padded to 30, hence the trim.
    EXPECT_EQ(lh->ColByName(QStringLiteral("EMPRESA"))->AsString().trimmed(), QStringLiteral("INDUSTRIA PARANA S/A"));
    EXPECT_EQ(lh->ColByName(QStringLiteral("GERACAO"))->AsDateTime().date(), QDate(2026, 3, 5));
    EXPECT_EQ(lh->ColByName(QStringLiteral("HORA"))->Value(), QVariant(QTime(8, 7)));  // "HHMM": seconds not kept
    qint64 lido = 0;
    for (const Titulo& t : kTitulos) {
        EXPECT_EQ(leitor.LeRegistro(QStringLiteral("TIPO")), QStringLiteral("1"));
        TKxColFormatList* ld = leitor.Registro(QStringLiteral("1"));
        EXPECT_EQ(ld->ColByName(QStringLiteral("VENCIMENTO"))->AsDateTime().date(), t.vencimento);
        // Two decimals keep hundredths, so the value rounds half up to a multiple of 100: 99 reads
        // back as 100 and 987654321 as 987654300.
        EXPECT_EQ(ld->ColByName(QStringLiteral("VALOR"))->AsCurrency(), (t.valor + 50) / 100 * 100);
        lido += ld->ColByName(QStringLiteral("VALOR"))->AsCurrency();
    }
    EXPECT_EQ(leitor.LeRegistro(QStringLiteral("TIPO")), QStringLiteral("9"));
    EXPECT_EQ(leitor.Registro(QStringLiteral("9"))->ColByName(QStringLiteral("QTD"))->AsInteger(), 3);
    // The raw sum 989154420 rounds to 989154400, equal to 1500000 + 100 + 987654300 read from the
    // details, so the trailer matches the detail lines.
    EXPECT_EQ(leitor.Registro(QStringLiteral("9"))->ColByName(QStringLiteral("TOTAL"))->AsCurrency(), lido);
    EXPECT_TRUE(leitor.Eof());
    leitor.FechaLeitura();
}

TEST_F(FormatTextFiles, LeRegistroWithUnknownCodeChangesNothing)
{
    // The same layouts are used, so TIPO at position 1 selects "0", "1" or "9", and "7" selects
    // none.
    BuildRemessa(m_engine);
    QFile f(Path(QStringLiteral("codigo.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("7 qualquer coisa\r\n1ANA\r\n");
    f.close();
    TKxColFormat* sacado = m_engine.Registro(QStringLiteral("1"))->ColByName(QStringLiteral("SACADO"));
    sacado->SetAsString(QStringLiteral("antes"));
    m_engine.NomeArquivo = QStringLiteral("codigo.txt");
    m_engine.AbreArquivo();
    // A code with no layout returns empty and leaves every record's columns as they were.
    EXPECT_EQ(m_engine.LeRegistro(QStringLiteral("TIPO")), QString());
    EXPECT_EQ(sacado->AsString(), QStringLiteral("antes"));
    // The type column is named exactly; a name no layout has recognises nothing.
    EXPECT_EQ(m_engine.LeRegistro(QStringLiteral("tipo")), QString());
    m_engine.FechaLeitura();
    // Reopening starts from the first line again.
    m_engine.AbreArquivo();
    m_engine.LeLinhaRegistro(5);  // no layout there: only the length is kept
    // "7 qualquer coisa" is 16 characters, recorded even though record index 5 does not exist.
    EXPECT_EQ(m_engine.TamUltimaLinha, 16);
    EXPECT_EQ(m_engine.LeRegistro(QStringLiteral("TIPO")), QStringLiteral("1"));
    // Columns past the end of a short line read empty.
    EXPECT_EQ(sacado->AsString(), QStringLiteral("ANA"));
    // SEQ lies past the end of "1ANA", so it reads as 0.
    EXPECT_EQ(m_engine.Registro(QStringLiteral("1"))->ColByName(QStringLiteral("SEQ"))->AsInteger(), 0);
    m_engine.FechaLeitura();
}

TEST_F(FormatTextFiles, SecondTypeColumnIsAppendedToTheCode)
{
    m_engine.TamLinha = 4;
    // Both records share TIPO and SEGMENTO positions, so only the two columns together tell them
    // apart.
    for (const char* nome : {"3P", "3Q"}) {
        TKxColFormatList* r = m_engine.AddRegistro(QString::fromLatin1(nome));
        r->AddCol(QStringLiteral("#TIPO"), QStringLiteral("C"), 1, 1);
        r->AddCol(QStringLiteral("#SEGMENTO"), QStringLiteral("C"), 2, 2);
        r->AddCol(QStringLiteral("DADO"), QStringLiteral("C"), 3, 4);
    }
    QFile f(Path(QStringLiteral("seg.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("3Qab\r\n3Pcd\r\n");
    f.close();
    m_engine.NomeArquivo = QStringLiteral("seg.txt");
    m_engine.AbreArquivo();
    // With two column names, the code is TIPO's text followed by SEGMENTO's, "3" plus "Q", and
    // that record is filled.
    EXPECT_EQ(m_engine.LeRegistro(QStringLiteral("#TIPO"), QStringLiteral("#SEGMENTO")), QStringLiteral("3Q"));
    EXPECT_EQ(m_engine.Registro(QStringLiteral("3Q"))->ColByName(QStringLiteral("DADO"))->AsString(), QStringLiteral("ab"));
    EXPECT_EQ(m_engine.LeRegistro(QStringLiteral("#TIPO"), QStringLiteral("#SEGMENTO")), QStringLiteral("3P"));
    m_engine.FechaLeitura();
}

} // namespace

/*
 * Tests how the fields of an in-memory client dataset convert values when set and when read. Each
 * conversion case puts one input into a named field through SetValue and checks both the machine
 * text from AsString and the Brazilian DisplayText. Each refusal case expects an EKxError flagged
 * as a refusal, optionally with an exact message, and expects the field to stay null. FieldTest
 * builds one field of every type and appends a row before each test, so every field starts null.
 * Other tests cover two-digit years, typed getters, the static MaskFormatter hook, origin
 * splitting and rows loaded by a dataset subclass on open.
 */
#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxvalues.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// Builds a decimal variant from a scaled integer: units is the value times ten to the scale, so
// Dec(1234567, 3) is 1234.567 and Dec(-505, 2) is -5.05.
QVariant Dec(qint64 units, int scale)
{
    return QVariant::fromValue(TKxDecimal(units, scale));
}

// A memory table with one field of every type, in insert state.
class FieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Size defaults to 0 for types without a width. For the BCD field it is the number of
        // decimal places (2.675 shows as "2.68"), and for the string field it is the character
        // limit (five fits, six is refused).
        auto def = [](const char* name, TFieldType type, int size = 0) {
            TKxFieldDef d;
            d.Name = QString::fromLatin1(name);
            d.DataType = type;
            d.Size = size;
            return d;
        };
        // The short names set here are the ones F() and every case's Field look up.
        ds.FieldDefs() = {def("I", ftInteger),  def("S", ftSmallint),  def("L", ftLargeint),
                          def("F", ftFloat),    def("B", ftBCD, 2),    def("C", ftCurrency, 2),
                          def("D", ftDate),     def("T", ftTime),      def("TS", ftTimeStamp),
                          def("BO", ftBoolean), def("ST", ftString, 5), def("M", ftMemo),
                          def("BL", ftBlob)};
        // The dataset must be created before Append. Append leaves a new row in insert state, so
        // setters work and each field starts null, which the refusal test's final IsNull check
        // relies on.
        ds.CreateDataSet();
        ds.Append();
    }

    // Lookup by the short field name. The pointer belongs to the dataset.
    TKxField* F(const char* name) { return ds.FieldByName(QString::fromLatin1(name)); }

    TKxClientDataSet ds;
};

// One row of the conversion table. Field is a name from SetUp, and Input is the exact variant
// passed to SetValue, so its type matters as much as its value.
struct ConversionCase {
    const char* Field;
    QVariant Input;
    const char* AsString;     // machine text after the set
    const char* DisplayText;  // fixed Brazilian format
};

// gtest calls this to name a failing parameter. It prints only the field name and input text
// rather than the struct's raw bytes.
void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.Field << " <- " << c.Input.toString().toStdString();
}

// gtest builds a new fixture for each instance, so every case starts from a fresh dataset with all
// fields null.
class FieldConversionTest : public FieldTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(FieldConversionTest, StoresInTheFieldsTypeAndShowsTheBrazilianForm)
{
    const ConversionCase& c = GetParam();
    TKxField* f = F(c.Field);
    f->SetValue(c.Input);
    EXPECT_EQ(f->AsString(), QString::fromUtf8(c.AsString)) << c.Field << " <- " << c.Input.toString().toStdString();
    EXPECT_EQ(f->DisplayText(), QString::fromUtf8(c.DisplayText)) << c.Field;
}

// Halves round away from zero. 2.5 into the integer field gives 3, Dec(-12350, 2) is -123.50 and
// gives -124, and 2.675 into BCD at two places gives 2.68. Text may use the Brazilian form,
// "1.234,56", or the machine form, "1234.5". A day number such as 45322.75 drops its fraction and
// counts from 1899-12-30, the day before the 1.0 checked further down. TKxTimeStamp ticks are
// ten-thousandths of a second: 12345 is 1.2345 s, and the display shows only whole seconds.
INSTANTIATE_TEST_SUITE_P(
    Values, FieldConversionTest,
    ::testing::Values(
        ConversionCase{"B", 2.675, "2.68", "2,68"},
        ConversionCase{"B", QStringLiteral("1.234,56"), "1234.56", "1.234,56"},
        ConversionCase{"B", QStringLiteral("1234.5"), "1234.50", "1.234,50"},
        ConversionCase{"B", QStringLiteral("-0,5"), "-0.50", "-0,50"},
        ConversionCase{"B", 7, "7.00", "7,00"},
        ConversionCase{"B", Dec(1234567, 3), "1234.57", "1.234,57"},
        ConversionCase{"B", QStringLiteral(""), "", ""},
        ConversionCase{"C", QStringLiteral("10,5"), "10.5000", "10,50"},
        ConversionCase{"C", 1234567.891, "1234567.8910", "1.234.567,89"},
        ConversionCase{"I", QStringLiteral("42"), "42", "42"},
        ConversionCase{"I", 2.5, "3", "3"},
        ConversionCase{"I", Dec(-12350, 2), "-124", "-124"},
        ConversionCase{"L", QStringLiteral("9000000000"), "9000000000", "9000000000"},
        // Keys written as text: plain digits, a sign, zeros in front, blanks, the widest.
        ConversionCase{"I", QStringLiteral("-1"), "-1", "-1"},
        ConversionCase{"I", QStringLiteral("007"), "7", "7"},
        ConversionCase{"I", QStringLiteral(" 12 "), "12", "12"},
        ConversionCase{"I", QStringLiteral("-0"), "0", "0"},
        ConversionCase{"L", QStringLiteral("999999999999999999"), "999999999999999999", "999999999999999999"},
        ConversionCase{"L", QStringLiteral("-9223372036854775808"), "-9223372036854775808", "-9223372036854775808"},
        ConversionCase{"I", QStringLiteral("1.000.000"), "1000000", "1000000"},
        ConversionCase{"I", QStringLiteral(""), "", ""},
        // Whole numbers of every width are read in place, never through text.
        ConversionCase{"L", qint64(-9000000000), "-9000000000", "-9000000000"},
        ConversionCase{"L", 4000000000u, "4000000000", "4000000000"},
        ConversionCase{"S", QVariant::fromValue<short>(-7), "-7", "-7"},
        ConversionCase{"I", qint64(-2147483648), "-2147483648", "-2147483648"},
        ConversionCase{"B", Dec(-505, 2), "-5.05", "-5,05"},
        ConversionCase{"B", qint64(-3), "-3.00", "-3,00"},
        ConversionCase{"C", QVariant::fromValue<ushort>(65535), "65535.0000", "65.535,00"},
        ConversionCase{"F", QStringLiteral("1.234,5"), "1234.5", "1234,5"},
        ConversionCase{"F", Dec(25, 1), "2.5", "2,5"},
        ConversionCase{"F", 0.1, "0.1", "0,1"},
        ConversionCase{"D", QStringLiteral("31/01/2024"), "2024-01-31", "31/01/2024"},
        ConversionCase{"D", QStringLiteral("2024-02-29"), "2024-02-29", "29/02/2024"},
        ConversionCase{"D", QStringLiteral("  /  /    "), "", ""},
        ConversionCase{"D", 45322.75, "2024-01-31", "31/01/2024"},
        ConversionCase{"D", QDateTime(QDate(2024, 3, 1), QTime(23, 59)), "2024-03-01", "01/03/2024"},
        ConversionCase{"T", QStringLiteral("10:30"), "10:30:00", "10:30:00"},
        ConversionCase{"TS", QStringLiteral("31/01/2024 10:30:15"), "2024-01-31 10:30:15", "31/01/2024 10:30:15"},
        ConversionCase{"TS", QDate(2024, 1, 31), "2024-01-31 00:00:00", "31/01/2024 00:00:00"},
        ConversionCase{"TS", QVariant::fromValue(TKxTimeStamp(QDate(2024, 1, 31), 12345)),
                       "2024-01-31 00:00:01.2345", "31/01/2024 00:00:01"},
        ConversionCase{"BO", QStringLiteral("S"), "True", "Sim"},
        ConversionCase{"BO", QStringLiteral("Não"), "False", "Não"},
        ConversionCase{"BO", QStringLiteral("true"), "True", "Sim"},
        ConversionCase{"BO", QStringLiteral("0"), "False", "Não"},
        ConversionCase{"BO", 1, "True", "Sim"},
        ConversionCase{"ST", QStringLiteral("ABCDE"), "ABCDE", "ABCDE"},
        ConversionCase{"ST", 12, "12", "12"},
        ConversionCase{"M", QStringLiteral("texto sem limite de tamanho"), "texto sem limite de tamanho",
                       "texto sem limite de tamanho"},
        ConversionCase{"BL", QByteArray("\x01\x02", 2), "\x01\x02", "(BLOB)"}));

// Same shape as a conversion case, but Message holds the exact expected text. When Message is
// empty, the case checks only that the error is a refusal.
struct RefusalCase {
    const char* Field;
    QVariant Input;
    const char* Message;  // empty: only that it is a refusal
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.Field << " <- " << c.Input.toString().toStdString();
}

class FieldRefusalTest : public FieldTest, public ::testing::WithParamInterface<RefusalCase> {};

// try/catch is used instead of EXPECT_THROW so the caught error can be checked for IsRefusal and
// its message. If SetValue does not throw, FAIL reports what the field took.
TEST_P(FieldRefusalTest, RefusesAndKeepsTheValue)
{
    const RefusalCase& c = GetParam();
    TKxField* f = F(c.Field);
    try {
        f->SetValue(c.Input);
        FAIL() << c.Field << " took " << c.Input.toString().toStdString();
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.IsRefusal()) << e.what();
        if (*c.Message)
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
    }
    // The row was appended empty, so a refused set must leave the field null rather than
    // half-written.
    EXPECT_TRUE(f->IsNull());
}

// The limits are probed one step past each edge: 2147483648 is one above the int maximum and
// -32769 is one below the smallint minimum. The same limits apply to text, to wide integers and to
// unsigned input. Text with a decimal comma, a lone sign or a trailing sign is refused for an
// integer field.
INSTANTIATE_TEST_SUITE_P(
    Values, FieldRefusalTest,
    ::testing::Values(RefusalCase{"ST", QStringLiteral("ABCDEF"), "-O valor excede o tamanho do campo 'ST' (5 caracteres)."},
                      RefusalCase{"I", QStringLiteral("abc"), "-'abc' não é um valor numérico válido para o campo 'I'."},
                      RefusalCase{"I", QStringLiteral("1,5"), ""},
                      RefusalCase{"I", QStringLiteral("-"), ""},
                      RefusalCase{"I", QStringLiteral("12-"), ""},
                      RefusalCase{"I", QStringLiteral("2147483648"), "-O valor 2147483648 está fora dos limites do campo 'I'."},
                      RefusalCase{"S", QStringLiteral("-32769"), "-O valor -32769 está fora dos limites do campo 'S'."},
                      RefusalCase{"S", 40000, "-O valor 40000 está fora dos limites do campo 'S'."},
                      RefusalCase{"I", qint64(2147483648), "-O valor 2147483648 está fora dos limites do campo 'I'."},
                      RefusalCase{"S", 4000000000u, "-O valor 4000000000 está fora dos limites do campo 'S'."},
                      RefusalCase{"I", 3e10, ""},
                      RefusalCase{"B", QStringLiteral("12x"), ""},
                      RefusalCase{"D", QStringLiteral("32/01/2024"), "-'32/01/2024' não é uma data válida para o campo 'D'."},
                      RefusalCase{"T", QStringLiteral("25:00"), ""},
                      RefusalCase{"TS", QStringLiteral("31/01/2024 24:00"), ""},
                      RefusalCase{"BO", QStringLiteral("talvez"), ""}));

// For a current year of 2025: "25" reads as 2025, "56" reads as 1956 (69 years back), and "54"
// reads as 2054 (29 ahead). The window edge therefore lies between 69 and 71 years in the past.
TEST_F(FieldTest, TwoDigitYearsFallInTheSeventyYearWindow)
{
    const int year = QDate::currentDate().year();
    F("D")->SetAsString(QStringLiteral("01/01/%1").arg(year % 100, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(F("D")->AsDate().year(), year);
    F("D")->SetAsString(QStringLiteral("01/01/%1").arg((year - 69) % 100, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(F("D")->AsDate().year(), year - 69);
    F("D")->SetAsString(QStringLiteral("01/01/%1").arg((year - 71) % 100, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(F("D")->AsDate().year(), year + 29);
}

// A null field reads as the empty value of each getter's type, and none of these getters throws.
TEST_F(FieldTest, TypedGettersReadNullsAsEmptyValues)
{
    EXPECT_EQ(F("I")->AsInteger(), 0);
    EXPECT_EQ(F("B")->AsFloat(), 0.0);
    EXPECT_EQ(F("C")->AsCurrency(), 0);
    EXPECT_FALSE(F("D")->AsDate().isValid());
    EXPECT_FALSE(F("TS")->AsDateTime().isValid());
    EXPECT_FALSE(F("BO")->AsBoolean());
    EXPECT_EQ(F("ST")->AsString(), QString());
    EXPECT_EQ(F("ST")->DisplayText(), QString());
}

// Currency is read as a scaled integer with four places. "1.234,5678" becomes 12345678, and 25000
// becomes 2.5. Setting 12345 (1.2345) into the two-place BCD keeps 1.23.
TEST_F(FieldTest, TypedGettersConvertBetweenTypes)
{
    F("C")->SetAsString(QStringLiteral("1.234,5678"));
    EXPECT_EQ(F("C")->AsCurrency(), 12345678);
    F("C")->SetAsCurrency(25000);
    EXPECT_EQ(F("C")->AsBCD(), TKxDecimal(25, 1));
    F("B")->SetAsCurrency(12345);  // 1,2345 at two places
    EXPECT_EQ(F("B")->AsBCD().ToString(), QStringLiteral("1.23"));
    EXPECT_EQ(F("B")->AsInteger(), 1);
    F("I")->SetAsInteger(5);
    EXPECT_EQ(F("I")->AsBCD(), TKxDecimal(5, 0));
    EXPECT_DOUBLE_EQ(F("I")->AsFloat(), 5.0);
    F("ST")->SetAsString(QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(F("ST")->AsFloat(), 12.5);
    F("ST")->SetAsString(QStringLiteral("abc"));
    EXPECT_THROW(F("ST")->AsInteger(), EKxError);

    const QDateTime when(QDate(2024, 1, 31), QTime(10, 30, 15, 250));
    F("TS")->SetAsDateTime(when);
    EXPECT_EQ(F("TS")->AsDateTime(), when);
    // Ticks count ten-thousandths of a second from midnight: 10:30:15.250 is 37815 s times 10000
    // plus 2500, which is 378152500.
    EXPECT_EQ(F("TS")->AsTimeStamp().Ticks(), (10 * 3600 + 30 * 60 + 15) * 10000 + 2500);
    EXPECT_EQ(F("TS")->AsDate(), QDate(2024, 1, 31));
    EXPECT_EQ(F("TS")->AsTime(), QTime(10, 30, 15, 250));
    F("D")->SetAsDate(QDate(1899, 12, 31));
    // The day number of 1899-12-31 is 1.0, so day zero is 1899-12-30.
    EXPECT_DOUBLE_EQ(F("D")->AsFloat(), 1.0);
    F("BO")->SetAsBoolean(true);
    EXPECT_EQ(F("BO")->AsInteger(), 1);
    F("BL")->SetAsString(QStringLiteral("ção"));
    EXPECT_EQ(F("BL")->AsBytes(), QStringLiteral("ção").toUtf8());
    F("BL")->Clear();
    EXPECT_TRUE(F("BL")->IsNull());
}

// The getters read the stored type in place; a whole number that does not fit
// an int is still refused as the conversion refuses it.
TEST_F(FieldTest, TypedGettersOfWholeNumbersKeepTheirLimits)
{
    // -5000000000 does not fit an int, so AsInteger must throw. -2147483648 fits exactly and is
    // read back unchanged.
    F("L")->SetAsLargeInt(-5000000000);
    EXPECT_EQ(F("L")->AsLargeInt(), -5000000000);
    EXPECT_DOUBLE_EQ(F("L")->AsFloat(), -5e9);
    EXPECT_EQ(F("L")->AsBCD(), TKxDecimal(-5000000000, 0));
    EXPECT_THROW(F("L")->AsInteger(), EKxError);
    F("L")->SetAsLargeInt(-2147483648);
    EXPECT_EQ(F("L")->AsInteger(), -2147483647 - 1);
    F("S")->SetAsInteger(-300);
    EXPECT_EQ(F("S")->AsLargeInt(), -300);
    EXPECT_EQ(F("S")->AsInteger(), -300);
    F("F")->SetAsFloat(-0.25);
    EXPECT_DOUBLE_EQ(F("F")->AsFloat(), -0.25);
    // -0.25 rounds to zero rather than to -1. -1.25 in the BCD field reads as -1.
    EXPECT_EQ(F("F")->AsLargeInt(), 0);  // -0,25 rounds to zero
    F("B")->SetAsBCD(TKxDecimal(-125, 2));
    EXPECT_DOUBLE_EQ(F("B")->AsFloat(), -1.25);
    EXPECT_EQ(F("B")->AsLargeInt(), -1);
    F("D")->SetAsDate(QDate(2024, 2, 29));
    EXPECT_EQ(F("D")->AsDate(), QDate(2024, 2, 29));
}

TEST_F(FieldTest, DisplayFormatGoesThroughTheInstalledFormatter)
{
    // Until a formatter is installed, DisplayFormat is ignored and the default two-place Brazilian
    // text is shown.
    F("B")->SetAsFloat(1.5);
    F("B")->DisplayFormat = QStringLiteral("#,##0.000");
    EXPECT_EQ(F("B")->DisplayText(), QStringLiteral("1,50"));  // no formatter yet
    // MaskFormatter is static and shared by every field, so it is saved here and restored at the
    // end to keep other tests on the default.
    const auto saved = TKxField::MaskFormatter;
    TKxField::MaskFormatter = [](const TKxField*, const QVariant& v, const QString& mask) {
        return mask + QLatin1Char('|') + v.value<TKxDecimal>().ToString();
    };
    EXPECT_EQ(F("B")->DisplayText(), QStringLiteral("#,##0.000|1.50"));
    // With a formatter installed, a null field still shows empty text, without calling the
    // formatter.
    EXPECT_EQ(F("C")->DisplayText(), QString());  // null shows nothing
    TKxField::MaskFormatter = saved;
}

TEST_F(FieldTest, OriginSplitsIntoTableAndColumn)
{
    // The field is built with no dataset and index 0, just to read its origin. "TABLE.COLUMN"
    // splits at the dot, and an empty origin gives empty table and column.
    TKxFieldDef def;
    def.Name = QStringLiteral("NOME");
    def.Origin = QStringLiteral("CLIENTES.NOME");
    TKxField field(nullptr, def, 0);
    EXPECT_EQ(field.OriginTable(), QStringLiteral("CLIENTES"));
    EXPECT_EQ(field.OriginColumn(), QStringLiteral("NOME"));
    def.Origin.clear();
    TKxField expression(nullptr, def, 0);
    EXPECT_EQ(expression.OriginTable(), QString());
    EXPECT_EQ(expression.OriginColumn(), QString());
    EXPECT_TRUE(F("C")->IsNumeric());
    EXPECT_FALSE(F("D")->IsNumeric());
}

// A driver may hand a NUMERIC as an integer or a double: the row is stored in the field's type.
class TLoadingDataSet : public TKxClientDataSet {
protected:
    // The field defs are set inside the open itself. Each LoadRow then hands a value of a
    // different variant type (int, double, decimal, null) to the same two-place BCD field.
    void InternalOpen() override
    {
        TKxFieldDef def;
        def.Name = QStringLiteral("VALOR");
        def.DataType = ftBCD;
        def.Size = 2;
        FieldDefs() = {def};
        LoadRow({QVariant(3)});
        LoadRow({QVariant(2.675)});
        LoadRow({Dec(15, 1)});
        LoadRow({QVariant()});
    }
};

TEST(FieldLoadTest, LoadedValuesTakeTheFieldsType)
{
    TLoadingDataSet ds;
    // Open runs InternalOpen, which loads the four rows. The loop then walks them in load order.
    ds.Open();
    QStringList texts;
    for (ds.First(); !ds.Eof(); ds.Next())
        texts << ds.Fields(0)->AsString();
    // 3 gains two places, 2.675 rounds up to 2.68, Dec(15, 1) becomes 1.50, and the null row reads
    // as empty text.
    EXPECT_EQ(texts, QStringList({"3.00", "2.68", "1.50", ""}));
}

}  // namespace

/*
 * Checks the number helpers without a database. It covers zero-padded and SQL texts for doubles,
 * strict reading of comma-decimal text, blank-tolerant 64-bit parsing and the IfThen selectors. It
 * also covers ValorExtenso, which spells amounts in uppercase words, and ValidaCPFCNPJ, including
 * the notice it gives when the person type is missing. The notice test installs its own handler
 * through KxSetNoticeHandler and clears it before its last check.
 */
#include "kxnotice.h"
#include "kxnumberutils.h"

#include "kxexception.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(UtilsNumber, ZeroPaddedAndSqlTexts)
{
    // The width is a minimum for the whole text, sign and point included: 12.5 in width 8 gives
    // "00012.50". A number needing more room is not cut, as 123.456 shows. 1.005 rounds up to
    // 1.01, as written.
    EXPECT_EQ(FloatToZeroPadStr(8, 2, 12.5), QStringLiteral("00012.50"));
    EXPECT_EQ(FloatToZeroPadStr(18, 2, 2345.67), QStringLiteral("000000000002345.67"));
    EXPECT_EQ(FloatToZeroPadStr(6, 2, 1.005), QStringLiteral("001.01"));
    EXPECT_EQ(FloatToZeroPadStr(3, 2, 123.456), QStringLiteral("123.46"));
    EXPECT_EQ(FloatToZeroPadStr(5, 0, 7), QStringLiteral("00007"));
    // The sign stays in front, never among the zeros.
    EXPECT_EQ(FloatToZeroPadStr(8, 2, -12.5), QStringLiteral("-0012.50"));

    // SQL text uses a point and the shortest digits that read back, so 0.1 + 0.2 prints as 0.3 and
    // 10 has no decimals. KxFloatToStr uses a comma and an E exponent instead.
    EXPECT_EQ(FloatToSQLStr(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(FloatToSQLStr(-1234.25), QStringLiteral("-1234.25"));
    EXPECT_EQ(FloatToSQLStr(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(FloatToSQLStr(10), QStringLiteral("10"));
    EXPECT_EQ(KxFloatToStr(1.5), QStringLiteral("1,5"));
    EXPECT_EQ(KxFloatToStr(1e20), QStringLiteral("1E20"));
    EXPECT_EQ(KxFloatToStr(-1.5e-7), QStringLiteral("-1,5E-7"));
}

TEST(UtilsNumber, ReadsOnlyTheBrazilianFormat)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Only a comma marks decimals. A point is accepted only as a thousands separator before groups
    // of three digits. So "1.5" and "12.34,5" are refused, while "1.234.567" is read as a whole
    // number. A value too large for a double is refused.
    const Case cases[] = {
        {"1234,56", true, 1234.56},
        {" -0,5 ", true, -0.5},
        {"1.234,56", true, 1234.56},
        {"1.234.567", true, 1234567},
        {",5", true, 0.5},
        {"+3", true, 3},
        {"1,5E3", true, 1500},
        {"1.5", false, 0},
        {"12.34,5", false, 0},
        {"1,2,3", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {",", false, 0},
        {"-", false, 0},
        {"1e999", false, 0},
    };
    for (const Case& c : cases) {
        // The sentinel stays unchecked when reading fails. Only successful reads compare the
        // value.
        double value = -99;
        EXPECT_EQ(KxTryStrToFloat(QString::fromUtf8(c.text), &value), c.ok) << c.text;
        EXPECT_EQ(IsFloat(QString::fromUtf8(c.text)), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(UtilsNumber, StrToInt64Blank)
{
    // Null or all-blank text gives 0, and surrounding blanks are trimmed. Anything else that is
    // not a whole number, like "12a" or "1,5", throws EKxError.
    EXPECT_EQ(StrToInt64Blank(QString()), 0);
    EXPECT_EQ(StrToInt64Blank(QStringLiteral("   ")), 0);
    EXPECT_EQ(StrToInt64Blank(QStringLiteral(" 9223372036854775807 ")), Q_INT64_C(9223372036854775807));
    EXPECT_EQ(StrToInt64Blank(QStringLiteral("-42")), -42);
    EXPECT_THROW(StrToInt64Blank(QStringLiteral("12a")), EKxError);
    EXPECT_THROW(StrToInt64Blank(QStringLiteral("1,5")), EKxError);
}

TEST(UtilsNumber, IfThenChooses)
{
    // Each IfThen returns its second argument when the condition is true and its third when it is
    // false. IfThenObj returns the chosen pointer itself.
    EXPECT_EQ(IfThenInt(true, 1, 2), 1);
    EXPECT_EQ(IfThenStr(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
    EXPECT_EQ(IfThenVar(true, QVariant(1), QVariant(QStringLiteral("x"))), QVariant(1));
    int a = 0, b = 0;
    EXPECT_EQ(IfThenObj(false, &a, &b), &b);
    EXPECT_FALSE(IfThenBool(true, false, true));
}

TEST(UtilsNumber, ValorExtensoWithCurrency)
{
    struct Case {
        double value;
        const char* words;
    };
    // Thousand groups are joined by commas, with "E" inside a group and before the cents. A whole
    // count of millions or more takes "DE REAIS". Cents are rounded to two places: 1.005 gives "UM
    // CENTAVO", and 0.004, like 0, gives empty text.
    const Case cases[] = {
        {0, ""},
        {1, "UM REAL"},
        {2, "DOIS REAIS"},
        {0.5, "CINQUENTA CENTAVOS"},
        {0.01, "UM CENTAVO"},
        {0.15, "QUINZE CENTAVOS"},
        {10, "DEZ REAIS"},
        {19, "DEZENOVE REAIS"},
        {21, "VINTE E UM REAIS"},
        {100, "CEM REAIS"},
        {101, "CENTO E UM REAIS"},
        {110, "CENTO E DEZ REAIS"},
        {999, "NOVECENTOS E NOVENTA E NOVE REAIS"},
        {1000, "UM MIL REAIS"},
        {1001, "UM MIL, UM REAL"},
        {2345.67, "DOIS MIL, TREZENTOS E QUARENTA E CINCO REAIS E SESSENTA E SETE CENTAVOS"},
        {1000000, "UM MILHAO DE REAIS"},
        {2000000, "DOIS MILHOES DE REAIS"},
        {1000000.01, "UM MILHAO DE REAIS E UM CENTAVO"},
        {2500000.10, "DOIS MILHOES, QUINHENTOS MIL REAIS E DEZ CENTAVOS"},
        {1001000, "UM MILHAO, UM MIL REAIS"},
        {1000000000, "UM BILHAO DE REAIS"},
        {3000000000000, "TRES TRILHOES DE REAIS"},
        {1.005, "UM REAL E UM CENTAVO"},
        {0.004, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValorExtenso(true, c.value), QString::fromUtf8(c.words)) << c.value;
}

TEST(UtilsNumber, ValorExtensoWithoutCurrency)
{
    // Without currency, the word REAIS is left out but CENTAVOS stays.
    EXPECT_EQ(ValorExtenso(false, 2345.67),
              QStringLiteral("DOIS MIL, TREZENTOS E QUARENTA E CINCO E SESSENTA E SETE CENTAVOS"));
    EXPECT_EQ(ValorExtenso(false, 1000000), QStringLiteral("UM MILHAO"));
    EXPECT_EQ(ValorExtenso(false, 0.5), QStringLiteral("CINQUENTA CENTAVOS"));
}

TEST(UtilsNumber, ValorExtensoRefusesValuesOutOfRange)
{
    // Negatives, NaN and 1e15 or above throw EKxError. 999999999999999 is the largest value tested
    // that is still accepted.
    EXPECT_THROW(ValorExtenso(true, -1), EKxError);
    EXPECT_THROW(ValorExtenso(true, 1e15), EKxError);
    EXPECT_THROW(ValorExtenso(true, std::nan("")), EKxError);
    EXPECT_NO_THROW(ValorExtenso(true, 999999999999999.0));
}

TEST(UtilsNumber, ValidaCpfCnpj)
{
    struct Case {
        const char* document;
        const char* type;
        bool valid;
    };
    const Case cases[] = {
        {"52998224725", "F", true},
        {"529.982.247-25", "F", true},
        {"529.982.247-26", "F", false},
        {"11144477735", "F", true},
        {"00000000191", "F", true},
        {"10000000108", "F", true}, // first check digit from a remainder below 2
        {"111.111.111-11", "F", false},
        {"00000000000", "F", false},
        {"5299822472", "F", false},
        {"11.222.333/0001-81", "J", true},
        {"11222333000181", "J", true},
        {"11222333000182", "J", false},
        {"00000000000191", "J", true},
        {"11111111111111", "J", false},
        {"52998224725", "J", false},
        {"5299822472A", "F", false},
        {"529 982 247 25", "F", false},
        {"11.222.333/0001-8X", "J", false},
        {"ABCDEFGHIJKLMN", "E", false},
        {"12345678901234", "E", true},
        {"52998224725", "E", false},
        {"", "F", false},
        {"52998224725", "f", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidaCPFCNPJ(QString::fromUtf8(c.document), QString::fromUtf8(c.type)), c.valid)
            << c.document << " " << c.type;
}

// Only the first 11 or 14 characters used to be read, so a CPF or CNPJ with
// anything after it passed; and a CNPJ of one letter repeated was taken for
// the all-equal numbers that are refused.
TEST(UtilsNumber, ValidaCpfCnpjTakesExactlyTheDocumentsLength)
{
    // A J document may hold letters, as in "12.ABC.345/01DE-35". One letter repeated is judged by
    // its check digits, unlike a repeated digit, which is refused.
    struct Case {
        const char* document;
        const char* type;
        bool valid;
    };
    const Case cases[] = {
        {"5299822472", "F", false},        // 10 digits
        {"52998224725", "F", true},        // 11
        {"529982247250", "F", false},      // 12, the first 11 a valid CPF
        {"529.982.247-25", "F", true},
        {"529.982.247-250", "F", false},
        {"1122233300018", "J", false},     // 13 characters
        {"11222333000181", "J", true},     // 14
        {"112223330001810", "J", false},   // 15, the first 14 a valid CNPJ
        {"11.222.333/0001-81", "J", true},
        {"11.222.333/0001-810", "J", false},
        {"12.ABC.345/01DE-35", "J", true},
        {"12ABC34501DE350", "J", false},
        {"11222333000181", "F", false},    // a CNPJ is no CPF
        {"52998224725", "J", false},
        {"111.111.111-11", "F", false},    // right check digits, digits all equal
        {"11.111.111/1111-80", "J", false},
        {"AAAAAAAAAAAA45", "J", true},     // one letter repeated is a real CNPJ
        {"AA.AAA.AAA/AAAA-45", "J", true},
        {"ZZZZZZZZZZZZ62", "J", true},
        {"AAAAAAAAAAAA46", "J", false},
        {"52998224726", "F", false},       // wrong check digits
        {"52998224735", "F", false},
        {"11222333000191", "J", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidaCPFCNPJ(QString::fromUtf8(c.document), QString::fromUtf8(c.type)), c.valid)
            << c.document << " " << c.type;
}

TEST(UtilsNumber, ValidaCpfCnpjWithoutPersonTypeTellsTheUser)
{
    QStringList shown;
    // The handler appends to a local list captured by reference. It is cleared right after the
    // call so that no later notice reaches the list once this test ends.
    KxSetNoticeHandler([&](const QString& text, int kind) { shown << QStringLiteral("%1:%2").arg(kind).arg(text); });
    // A blank type is refused, and one notice of kind 0 asks the user to give F, J or E.
    EXPECT_FALSE(ValidaCPFCNPJ(QStringLiteral("52998224725"), QStringLiteral(" ")));
    KxSetNoticeHandler(nullptr);
    EXPECT_EQ(shown, QStringList{QStringLiteral("0:Para tipo de pessoa informe (F)isica, (J)uridica ou (E)strangeiro.")});
}

} // namespace

#include "kxrounding.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// Every case states its rounding method; the fixture puts back the module's
// settings so that cases run in one process do not see each other's.
class Rounding : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_method = RoundingMethod();
        m_valueMask = ValueMask();
        m_quantityMask = QuantityMask();
    }
    void TearDown() override
    {
        SetRoundingMethod(m_method);
        SetValueMask(m_valueMask);
        SetQuantityMask(m_quantityMask);
    }

private:
    int m_method = 1;
    QString m_valueMask;
    QString m_quantityMask;
};

struct RoundCase {
    const char* mask;
    int method;
    double value;
    double expected;
};

TEST_F(Rounding, RoundByMaskIsDecimalRounding)
{
    const RoundCase cases[] = {
        // Half away from zero on the decimal text, not on the binary value.
        {"#,##0.00", 1, 2.675, 2.68},
        {"#,##0.00", 1, 1.005, 1.01},
        {"#,##0.00", 1, 1.015, 1.02},
        {"#,##0.00", 1, -2.675, -2.68},
        {"#,##0.00", 1, 2.125, 2.13},
        {"#,##0.00", 2, 2.125, 2.12},
        {"#,##0.00", 1, 2.346, 2.35},
        {"#,##0.00", 2, 2.346, 2.35},
        {"#,##0.00", 1, -2.346, -2.35},
        {"#,##0.00", 2, -2.346, -2.35},
        {"#,##0.00", 2, -2.125, -2.12},
        {"#,##0.00", 1, 10, 10},
        {"#,##0.00", 1, 2.674999, 2.67},
        {"#,##0.00", 1, 99.995, 100},
        {"#,##0.00", 1, -0.004, 0},
        {"#,##0", 1, 2.5, 3},
        {"#,##0", 2, 2.5, 2},
        {"#,##0", 2, 2.56, 3},
        {"#,##0", 1, -2.5, -3},
        {"#,##0", 1, 1234567.49, 1234567},
        {"0.000", 1, 1.0005, 1.001},
        {"0.000", 2, 1.00055, 1.0},
        {"0.000", 2, 1.000551, 1.001},
        {"0.000", 1, 0.0004999, 0},
        {"", 1, 7.5, 8},
        // Only "0" and "#" after the point count: literal text adds no decimals.
        {"0.00%", 1, 12.345, 12.35},
        {"#,##0.00 \"kg\"", 1, 3.14159, 3.14},
        {"\"R$ \"#,##0.00", 1, 3.14159, 3.14},
        {"0.##", 1, 1.235, 1.24},
        // Beyond what a 64-bit scaled integer holds.
        {"#,##0.00", 1, 1e20, 1e20},
    };
    for (const RoundCase& c : cases) {
        SetRoundingMethod(c.method);
        EXPECT_EQ(RoundByMask(QString::fromUtf8(c.mask), c.value), c.expected)
            << "mask " << c.mask << " method " << c.method << " value " << c.value;
    }
}

TEST_F(Rounding, MaskDecimalsCountOnlyDigitPlaceholders)
{
    EXPECT_EQ(KxMaskDecimals(QStringLiteral("#,##0")), 0);
    EXPECT_EQ(KxMaskDecimals(QStringLiteral("#,##0.00")), 2);
    EXPECT_EQ(KxMaskDecimals(QStringLiteral("0.000")), 3);
    EXPECT_EQ(KxMaskDecimals(QStringLiteral("0.00%")), 2);
    EXPECT_EQ(KxMaskDecimals(QStringLiteral("0.00 \"m.2\"")), 2);
    EXPECT_EQ(KxMaskDecimals(QStringLiteral("\"v. \"0.0")), 1);
    EXPECT_EQ(KxMaskDecimals(QStringLiteral("#,##0.00;-#,##0.0000")), 2);
    EXPECT_EQ(KxMaskDecimals(QString()), 0);
}

struct FormatCase {
    const char* mask;
    double value;
    const char* expected;
};

TEST_F(Rounding, FormatByMaskWritesTheBrazilianFormat)
{
    SetRoundingMethod(1);
    const FormatCase cases[] = {
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 2.675, "2,68"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", 0.5, "0,50"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#,##0.00", -0.001, "0,00"},
        {"#,##0.00", 999.999, "1.000,00"},
        {"#,##0", 1234.5, "1.235"},
        {"#,##0", 123, "123"},
        {"#,##0", 999999, "999.999"},
        {"0.000", 1234.5, "1234,500"},
        {"0.000", -0.0005, "-0,001"},
        {"#.##", 0.5, ",5"},
        {"#.##", 5, "5"},
        {"0.##", 1.2, "1,2"},
        {"000000", 78, "000078"},
        {"0.00%", 12.345, "12,35%"},
        {"#,##0.00 \"kg\"", 1500, "1.500,00 kg"},
        {"\"R$ \"#,##0.00", 1500.1, "R$ 1.500,10"},
        {"'Total: '0", 7, "Total: 7"},
        {"#,##0.00;(#,##0.00)", -12.5, "(12,50)"},
        {"#,##0.00;(#,##0.00);\"zero\"", 0.001, "zero"},
        {"#,##0.00;;\"-\"", 0, "-"},
        {"#,##0.00", 1e20, "100.000.000.000.000.000.000,00"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatByMask(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected))
            << "mask " << c.mask << " value " << c.value;
}

TEST_F(Rounding, FormatByMaskFollowsTheRoundingMethod)
{
    SetRoundingMethod(2);
    EXPECT_EQ(FormatByMask(QStringLiteral("#,##0.00"), 2.125), QStringLiteral("2,12"));
    EXPECT_EQ(FormatByMask(QStringLiteral("#,##0.00"), 2.1256), QStringLiteral("2,13"));
    SetRoundingMethod(1);
    EXPECT_EQ(FormatByMask(QStringLiteral("#,##0.00"), 2.125), QStringLiteral("2,13"));
}

TEST_F(Rounding, ValueAndQuantityUseTheirDomainMasks)
{
    SetRoundingMethod(1);
    SetValueMask(QStringLiteral("#,##0.00"));
    SetQuantityMask(QStringLiteral("#,##0.0000"));
    EXPECT_EQ(RoundValue(10.005), 10.01);
    EXPECT_EQ(FormatValue(1234.5), QStringLiteral("1.234,50"));
    EXPECT_EQ(RoundQuantity(1.00005), 1.0001);
    EXPECT_EQ(FormatQuantity(1234.5), QStringLiteral("1.234,5000"));

    SetValueMask(QStringLiteral("#,##0.000"));
    EXPECT_EQ(RoundValue(10.0005), 10.001);
    EXPECT_EQ(FormatValue(2), QStringLiteral("2,000"));

    // The shipped value mask keeps five decimals; an amount beside a caption shows two.
    SetValueMask(QStringLiteral("###,###,##0.00000"));
    EXPECT_EQ(FormatValue(8925), QStringLiteral("8.925,00000"));
    EXPECT_EQ(FormatMoney(8925), QStringLiteral("8.925,00"));
    EXPECT_EQ(FormatMoney(-0.125), QStringLiteral("-0,13"));
}

TEST_F(Rounding, FixedTextIsHalfAwayFromZeroWhateverTheMethod)
{
    SetRoundingMethod(2);
    EXPECT_EQ(KxFixedText(2.125, 2), QStringLiteral("2.13"));
    EXPECT_EQ(KxFixedText(-12.5, 2), QStringLiteral("-12.50"));
    EXPECT_EQ(KxFixedText(0.5, 0), QStringLiteral("1"));
    EXPECT_EQ(KxFixedText(-0.0001, 2), QStringLiteral("0.00"));
}

} // namespace

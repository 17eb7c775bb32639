/*
 * Tests the arithmetic of the fixed-point decimal type: values are parsed from comma-separated
 * text and compared by their dot-separated ToString, so the result scale is checked along with the
 * digits. A table-driven suite covers the four operators and the scale each one produces. Separate
 * tests cover Dividido at an explicit scale, errors for division by zero and for results beyond
 * the qint64 unit range, and also signs, compound assignment and comparisons across different
 * scales.
 */
#include "kxexception.h"
#include "kxvalues.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Turns test text into a decimal. Unparseable text records a non-fatal failure but still returns
// the default-constructed value, so the calling test continues.
TKxDecimal D(const char* text)
{
    TKxDecimal value;
    if (!TKxDecimal::TryParse(QString::fromLatin1(text), &value))
        ADD_FAILURE() << "unreadable test value " << text;
    return value;
}

struct ArithCase {
    const char* Left;
    char Op;
    const char* Right;
    const char* Expected;  // ToString, so the scale shows too
};

// Lets gtest show a failing parameter as "left op right" instead of raw bytes.
void PrintTo(const ArithCase& c, std::ostream* os)
{
    *os << c.Left << ' ' << c.Op << ' ' << c.Right;
}

class DecimalArithmeticTest : public ::testing::TestWithParam<ArithCase> {};

TEST_P(DecimalArithmeticTest, IsExactOrRoundedHalfAwayFromZero)
{
    const ArithCase& c = GetParam();
    const TKxDecimal a = D(c.Left);
    const TKxDecimal b = D(c.Right);
    TKxDecimal result;
    switch (c.Op) {
    case '+': result = a + b; break;
    case '-': result = a - b; break;
    case '*': result = a * b; break;
    case '/': result = a / b; break;
    }
    // Comparing text rather than values catches a wrong scale, since "0.30" and "0.3" compare
    // equal as decimals.
    EXPECT_EQ(result.ToString(), QString::fromLatin1(c.Expected));
}

// Products keep the sum of the scales unless the units overflow. For example, 99999999,99 squared
// is 9999999998000000.0001 at scale 4, whose units do not fit in qint64, so it drops to scale 2.
// Quotients use ten places or the larger input scale: 2e-12 / 3 at scale 12 rounds
// 0.00000000000066… up to 1e-12.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalArithmeticTest,
    ::testing::Values(
        // sums and differences at the larger scale
        ArithCase{"1,5", '+', "2,25", "3.75"}, ArithCase{"10", '+', "0,001", "10.001"},
        ArithCase{"0,10", '+', "0,20", "0.30"}, ArithCase{"-1,50", '+', "1,5", "0.00"},
        ArithCase{"1,00", '-', "2,005", "-1.005"}, ArithCase{"-3", '-', "-3,0", "0.0"},
        ArithCase{"0,1", '-', "0,3", "-0.2"},
        // products exact at the sum of the scales
        ArithCase{"3", '*', "10,00", "30.00"}, ArithCase{"30,00", '*', "3,333", "99.99000"},
        ArithCase{"-2,5", '*', "4,00", "-10.000"}, ArithCase{"-2,5", '*', "-0,2", "0.50"},
        ArithCase{"0,0001", '*', "0,0001", "0.00000001"},
        // products too long drop decimals, never below the larger input scale
        ArithCase{"99999999,99", '*', "99999999,99", "9999999998000000.00"},
        ArithCase{"123456789,123456789", '*', "10,5", "1296296285.796296285"},
        ArithCase{"-123456789,123456789", '*', "10,5", "-1296296285.796296285"},
        ArithCase{"1,1234567890", '*', "1,1234567890", "1.262155156750190521"},
        // quotients at ten places, or more when an input has more
        ArithCase{"100,00", '/', "3", "33.3333333333"}, ArithCase{"-100,00", '/', "3", "-33.3333333333"},
        ArithCase{"2", '/', "3", "0.6666666667"}, ArithCase{"-2", '/', "3", "-0.6666666667"},
        ArithCase{"1", '/', "-8", "-0.1250000000"},
        ArithCase{"1", '/', "0,000003", "333333.3333333333"},
        ArithCase{"0,000000000001", '/', "3", "0.000000000000"},
        ArithCase{"0,000000000002", '/', "3", "0.000000000001"},
        ArithCase{"10", '/', "0,5", "20.0000000000"}));

TEST(DecimalTest, ChainsAnAmountTimesQuantityTimesRate)
{
    // 3 × 10,00 at 3,333 %: the exact product, one rounding at the end.
    const TKxDecimal base = TKxDecimal::FromInt(3) * D("10,00");
    // 30.00 × 3,333 is 99.99000 exactly; dividing by 100 gives 0.9999, and only this final step
    // rounds, to 1.00 at two places.
    const TKxDecimal tax = (base * D("3,333")).Dividido(TKxDecimal::FromInt(100), 2);
    EXPECT_EQ(base.ToString(), QStringLiteral("30.00"));
    EXPECT_EQ(tax.ToString(), QStringLiteral("1.00"));
    EXPECT_EQ((base * D("3,333")).Dividido(TKxDecimal::FromInt(100), 4).ToString(), QStringLiteral("0.9999"));
}

TEST(DecimalTest, DivididoRoundsHalfAwayFromZeroAtTheScaleAsked)
{
    struct Case {
        const char* Left;
        const char* Right;
        int Scale;
        const char* Expected;
    };
    // The rows pin rounding on exact halves, both signs included: 1/2 and 0,125 round up to 1 and
    // 0.13, their negatives to -1 and -0.13, and 0,124999 stays at 0.12.
    const Case cases[] = {
        {"100,00", "3", 2, "33.33"},   {"2", "3", 0, "1"},          {"-2", "3", 0, "-1"},
        {"1", "2", 0, "1"},            {"-1", "2", 0, "-1"},        {"1", "-2", 0, "-1"},
        {"0,125", "1", 2, "0.13"},     {"-0,125", "1", 2, "-0.13"}, {"0,124999", "1", 2, "0.12"},
        {"10", "4", 4, "2.5000"},      {"1", "3", 18, "0.333333333333333333"},
        {"9,99", "100", 0, "0"},       {"1000000000", "0,001", 4, "1000000000000.0000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(D(c.Left).Dividido(D(c.Right), c.Scale).ToString(), QString::fromLatin1(c.Expected))
            << c.Left << " / " << c.Right << " at " << c.Scale;
}

TEST(DecimalTest, DivisionByZeroIsRefusedInPortuguese)
{
    // Zero is tried at scales 0, 2 and 4, including a negative spelling, so the check cannot
    // depend on the scale or the sign of the zero.
    for (const char* zero : {"0", "0,00", "-0,0000"}) {
        try {
            D("1,00") / D(zero);
            ADD_FAILURE() << "no error dividing by " << zero;
        } catch (const EKxError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Divisão por zero."));
        }
        EXPECT_THROW(D("0").Dividido(D(zero), 2), EKxError);
    }
}

TEST(DecimalTest, WhatDoesNotFitThrows)
{
    // Built straight from units at scale 0 to sit exactly on the qint64 limits.
    const TKxDecimal max(std::numeric_limits<qint64>::max(), 0);
    const TKxDecimal min(std::numeric_limits<qint64>::min(), 0);
    EXPECT_THROW(max + TKxDecimal::FromInt(1), EKxError);
    EXPECT_THROW(min - TKxDecimal::FromInt(1), EKxError);
    // Negating or taking the absolute value of the minimum needs max + 1 units, so both throw.
    EXPECT_THROW(-min, EKxError);
    EXPECT_THROW(min.Abs(), EKxError);
    // A sum whose larger scale does not fit.
    EXPECT_THROW(D("922337203685477581") + D("0,1"), EKxError);
    // The product needs ten places (the larger input scale) and 19 digits.
    try {
        // Scale 10 gives units of 9999999999999999000, above the qint64 maximum of about 9.22e18,
        // and the scale may not drop below the larger input scale of 10.
        D("999999,9999999999") * D("1000,0000");
        ADD_FAILURE() << "no overflow";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Valor fora da faixa permitida: multiplicação."));
    }
    EXPECT_THROW(max * TKxDecimal::FromInt(2), EKxError);
    // At scale 12 the quotient is about 3.3e11, which needs about 3.3e23 units.
    EXPECT_THROW(D("1") / D("0,000000000003"), EKxError);
    EXPECT_THROW(max.Dividido(D("0,5"), 0), EKxError);
    // Scale 19 throws here, while the earlier 1/3 case at scale 18 succeeds.
    EXPECT_THROW(D("1").Dividido(D("3"), 19), EKxError);
    // The edges themselves still fit.
    EXPECT_EQ((min + TKxDecimal::FromInt(1)).Units(), std::numeric_limits<qint64>::min() + 1);
    EXPECT_EQ((-max).Units(), -std::numeric_limits<qint64>::max());
    EXPECT_EQ(min.Dividido(TKxDecimal::FromInt(1), 0).Units(), std::numeric_limits<qint64>::min());
    // Same operand times 100 gives 999999999999999900 units at scale 10, which fits.
    EXPECT_EQ((D("999999,9999999999") * D("100")).ToString(), QStringLiteral("99999999.9999999900"));
}

TEST(DecimalTest, SignsCompoundsAndComparisons)
{
    EXPECT_TRUE(D("0,000").IsZero());
    EXPECT_FALSE(D("0,001").IsZero());
    EXPECT_EQ(D("-0,01").Sign(), -1);
    EXPECT_EQ(D("0,00").Sign(), 0);
    EXPECT_EQ(D("7").Sign(), 1);
    EXPECT_EQ(D("-12,50").Abs().ToString(), QStringLiteral("12.50"));
    EXPECT_EQ(D("12,50").Abs().ToString(), QStringLiteral("12.50"));
    EXPECT_EQ((-D("12,50")).ToString(), QStringLiteral("-12.50"));
    EXPECT_EQ(TKxDecimal::FromInt(-42).ToString(), QStringLiteral("-42"));

    TKxDecimal total = TKxDecimal::FromInt(0);
    for (int i = 0; i < 10; ++i)
        total += D("0,1");
    // Ten additions of 0,1 give exactly 1.0. Equality ignores the scale, while ToString keeps
    // scale 1.
    EXPECT_EQ(total, TKxDecimal::FromInt(1));
    EXPECT_EQ(total.ToString(), QStringLiteral("1.0"));
    total -= D("0,25");
    EXPECT_EQ(total.ToString(), QStringLiteral("0.75"));
    total *= D("4");
    // 0.75 × 4 keeps the scale 2 + 0, so the result prints as 3.00.
    EXPECT_EQ(total.ToString(), QStringLiteral("3.00"));

    EXPECT_TRUE(D("1,0") <= D("1"));
    EXPECT_TRUE(D("1,01") > D("1"));
    EXPECT_TRUE(D("-1") >= D("-1,000"));
    EXPECT_FALSE(D("-1,001") >= D("-1"));
    EXPECT_FALSE(D("2") <= D("1,999"));
}

}  // namespace

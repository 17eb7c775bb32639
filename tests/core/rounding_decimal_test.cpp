#include "kxexception.h"
#include "kxrounding.h"

#include <QString>
#include <gtest/gtest.h>

#include <limits>

namespace {

class RoundingDecimal : public ::testing::Test {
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

TKxDecimal D(const char* text)
{
    TKxDecimal value;
    if (!TKxDecimal::TryParse(QString::fromLatin1(text), &value))
        ADD_FAILURE() << "unreadable test value " << text;
    return value;
}

struct ExactRoundCase {
    const char* mask;
    int method;
    const char* value;
    const char* expected;  // ToString: the scale is the mask's decimals
};

// The exact and the double routines must agree: an amount rounded before it is
// saved and the same amount rounded on a screen cannot differ by a cent.
TEST_F(RoundingDecimal, AgreesWithTheDoubleRoutines)
{
    const ExactRoundCase cases[] = {
        {"#,##0.00", 1, "2,675", "2.68"},      {"#,##0.00", 1, "1,005", "1.01"},
        {"#,##0.00", 1, "-2,675", "-2.68"},    {"#,##0.00", 2, "2,675", "2.67"},
        {"#,##0.00", 2, "2,6755", "2.67"},     {"#,##0.00", 2, "2,6756", "2.68"},
        {"#,##0.00", 2, "2,67551", "2.68"},    {"#,##0.00", 2, "-2,6755", "-2.67"},
        {"#,##0.00", 2, "2,125", "2.12"},      {"#,##0.00", 2, "-2,125", "-2.12"},
        {"#,##0.00", 2, "2,346", "2.35"},      {"#,##0", 2, "2,55", "2"},
        {"#,##0", 2, "2,551", "3"},            {"#,##0", 1, "2,5", "3"},
        {"#,##0", 1, "-2,5", "-3"},            {"#,##0.00", 1, "99,995", "100.00"},
        {"#,##0.00", 1, "-0,004", "0.00"},     {"#,##0.00", 1, "10", "10.00"},
        {"0.000", 2, "1,00055", "1.000"},      {"0.000", 2, "1,000551", "1.001"},
        {"0.00%", 1, "12,345", "12.35"},       {"\"R$ \"#,##0.00", 1, "3,14159", "3.14"},
        {"0.####", 1, "0,00005", "0.0001"},    {"", 1, "7,5", "8"},
        {"#,##0.00", 1, "123456789012,345", "123456789012.35"},
    };
    for (const ExactRoundCase& c : cases) {
        SetRoundingMethod(c.method);
        const QString mask = QString::fromUtf8(c.mask);
        const TKxDecimal exact = RoundByMask(mask, D(c.value));
        EXPECT_EQ(exact.ToString(), QString::fromLatin1(c.expected))
            << "mask " << c.mask << " method " << c.method << " value " << c.value;
        EXPECT_EQ(exact.ToDouble(), RoundByMask(mask, D(c.value).ToDouble()))
            << "mask " << c.mask << " method " << c.method << " value " << c.value;
    }
}

TEST_F(RoundingDecimal, ValueQuantityAndDecimalsFollowTheMethod)
{
    SetValueMask(QStringLiteral("#,##0.00"));
    SetQuantityMask(QStringLiteral("#,##0.000"));
    SetRoundingMethod(1);
    EXPECT_EQ(RoundValue(D("10,005")).ToString(), QStringLiteral("10.01"));
    EXPECT_EQ(RoundQuantity(D("1,0005")).ToString(), QStringLiteral("1.001"));
    EXPECT_EQ(RoundDecimals(D("0,125"), 2).ToString(), QStringLiteral("0.13"));
    EXPECT_EQ(RoundDecimals(D("7"), 4).ToString(), QStringLiteral("7.0000"));
    SetRoundingMethod(2);
    EXPECT_EQ(RoundValue(D("10,005")).ToString(), QStringLiteral("10.00"));
    EXPECT_EQ(RoundQuantity(D("1,00056")).ToString(), QStringLiteral("1.001"));
    EXPECT_EQ(RoundDecimals(D("0,125"), 2).ToString(), QStringLiteral("0.12"));
}

// Where each method turns: half of the last kept digit for method 1, past
// 0,55 of it for method 2, the same on both sides of zero, from any scale.
TEST_F(RoundingDecimal, EachMethodTurnsAtItsThreshold)
{
    struct TCaso {
        int method;
        const char* value;
        int places;
        const char* expected;
    };
    const TCaso casos[] = {
        {1, "2,344999", 2, "2.34"},   {1, "2,345", 2, "2.35"},     {1, "-2,345", 2, "-2.35"},
        {1, "-2,344", 2, "-2.34"},    {1, "0,5", 0, "1"},          {1, "-0,4", 0, "0"},
        {1, "9,995", 2, "10.00"},     {1, "1,5", 3, "1.500"},      {1, "12", 2, "12.00"},
        {1, "0,000000000000000005", 17, "0.00000000000000001"},
        {2, "2,3455", 2, "2.34"},     {2, "2,3455", 3, "2.345"},   {2, "2,34550", 2, "2.34"},
        {2, "2,3450", 2, "2.34"},     {2, "2,345", 2, "2.34"},     {2, "2,346", 2, "2.35"},
        {2, "2,3455000001", 2, "2.35"}, {2, "-2,346", 2, "-2.35"},
        {2, "-2,3455", 3, "-2.345"},  {2, "0,55", 0, "0"},         {2, "0,551", 0, "1"},
        {2, "1008,75", 0, "1009"},    {2, "76,665", 2, "76.66"},   {2, "76,6655", 3, "76.665"},
        {1, "1234567,89499999999", 2, "1234567.89"},
    };
    for (const TCaso& c : casos) {
        SetRoundingMethod(c.method);
        EXPECT_EQ(RoundDecimals(D(c.value), c.places).ToString(), QString::fromLatin1(c.expected))
            << "method " << c.method << ": " << c.value << " to " << c.places;
    }
}

TEST_F(RoundingDecimal, RefusesWhatDoesNotFit)
{
    SetRoundingMethod(1);
    // More places than the largest value has room for.
    EXPECT_THROW(RoundDecimals(TKxDecimal(std::numeric_limits<qint64>::max(), 0), 1), EKxError);
    EXPECT_EQ(RoundDecimals(TKxDecimal(std::numeric_limits<qint64>::max(), 1), 0).ToString(),
              QStringLiteral("922337203685477581"));
    EXPECT_THROW(RoundDecimals(D("1"), 19), EKxError);
    EXPECT_THROW(RoundDecimals(D("1"), -1), EKxError);
    EXPECT_EQ(RoundDecimals(TKxDecimal(std::numeric_limits<qint64>::min(), 0), 0).Units(),
              std::numeric_limits<qint64>::min());
}

} // namespace

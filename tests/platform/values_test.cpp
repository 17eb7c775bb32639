/*
 * Tests for the value types and the shared value order. TKxDecimal holds a 64-bit count of units
 * at a decimal scale. It rounds half away from zero when built from a double or rescaled, reads
 * Brazilian and machine-formatted text, and throws EKxError on values that do not fit.
 * TKxTimeStamp pairs a date with ticks of a ten-thousandth of a second. Both types convert inside
 * QVariant. KxCompareValues and KxSameValue give one order over whole numbers, decimals, doubles,
 * text and nulls. KxIsNull must agree with Qt's own null test.
 */
#include "kxexception.h"
#include "kxfieldvalue.h"
#include "kxvalues.h"

#include <QVariant>
#include <gtest/gtest.h>

#include <limits>

namespace {

// One double, the scale to round it to, and the exact text ToString must give.
struct FromDoubleCase {
    double Value;
    int Scale;
    const char* Expected;
};

// gtest calls this overload to name a failing parameter readably instead of dumping its bytes.
void PrintTo(const FromDoubleCase& c, std::ostream* os)
{
    *os << c.Value << " to " << c.Scale;
}

class DecimalFromDoubleTest : public ::testing::TestWithParam<FromDoubleCase> {};

// 2.675 is stored in binary slightly below 2.675, yet it must give "2.68". Rounding therefore
// works on the shortest decimal text that reads back as the double, not on its exact binary value.
TEST_P(DecimalFromDoubleTest, RoundsTheShortestDecimalTextHalfAwayFromZero)
{
    const FromDoubleCase& c = GetParam();
    EXPECT_EQ(TKxDecimal::FromDouble(c.Value, c.Scale).ToString(), QString::fromLatin1(c.Expected))
        << c.Value << " to " << c.Scale;
}

// 0.1 + 0.2 is 0.30000000000000004 as a double and still gives "0.30". 5e-5 at scale 4 is exactly
// half a unit and goes up to 0.0001. The double near 12345678901234.5678 has the shortest text
// 12345678901234.568, which pads to ".5680". -0.0 loses its sign.
INSTANTIATE_TEST_SUITE_P(Values, DecimalFromDoubleTest,
                         ::testing::Values(FromDoubleCase{2.675, 2, "2.68"}, FromDoubleCase{1.005, 2, "1.01"},
                                           FromDoubleCase{-2.675, 2, "-2.68"}, FromDoubleCase{0.5, 0, "1"},
                                           FromDoubleCase{-0.5, 0, "-1"}, FromDoubleCase{1.4999, 0, "1"},
                                           FromDoubleCase{9.995, 2, "10.00"}, FromDoubleCase{0.1 + 0.2, 2, "0.30"},
                                           FromDoubleCase{123456.789, 2, "123456.79"},
                                           FromDoubleCase{1e-7, 4, "0.0000"}, FromDoubleCase{5e-5, 4, "0.0001"},
                                           FromDoubleCase{1.23e-5, 6, "0.000012"},
                                           FromDoubleCase{1e15, 2, "1000000000000000.00"},
                                           FromDoubleCase{12345678901234.5678, 4, "12345678901234.5680"},
                                           FromDoubleCase{0.0, 4, "0.0000"}, FromDoubleCase{-0.0, 2, "0.00"},
                                           FromDoubleCase{7.0, 0, "7"}));

// 1e19 is above the qint64 maximum of about 9.22e18 even at scale 0. 1e17 at scale 4 would need
// 1e21 units. NaN and infinity have no decimal value.
TEST(DecimalTest, FromDoubleRefusesWhatDoesNotFit)
{
    EXPECT_THROW(TKxDecimal::FromDouble(1e19, 0), EKxError);
    EXPECT_THROW(TKxDecimal::FromDouble(1e17, 4), EKxError);
    EXPECT_THROW(TKxDecimal::FromDouble(std::numeric_limits<double>::quiet_NaN(), 2), EKxError);
    EXPECT_THROW(TKxDecimal::FromDouble(std::numeric_limits<double>::infinity(), 2), EKxError);
}

// Units at Scale, rescaled to NewScale and shown as Expected.
struct RescaleCase {
    qint64 Units;
    int Scale;
    int NewScale;
    const char* Expected;
};

void PrintTo(const RescaleCase& c, std::ostream* os)
{
    *os << c.Units << "e-" << c.Scale << " to " << c.NewScale;
}

class DecimalRescaleTest : public ::testing::TestWithParam<RescaleCase> {};

TEST_P(DecimalRescaleTest, RoundsHalfAwayFromZero)
{
    const RescaleCase& c = GetParam();
    const TKxDecimal result = TKxDecimal(c.Units, c.Scale).Rescaled(c.NewScale);
    // The result takes the requested scale exactly, so "5.0000" comes from widening 5 to scale 4.
    EXPECT_EQ(result.Scale(), c.NewScale);
    EXPECT_EQ(result.ToString(), QString::fromLatin1(c.Expected));
}

// -49999 at scale 5 is -0.49999 and drops to "0" with no minus sign, while -50000 is exactly half
// and goes away from zero to "-1". qint64 max at scale 18 is 9.22… and rounds to 9. qint64 min at
// scale 0 must come through whole.
INSTANTIATE_TEST_SUITE_P(Values, DecimalRescaleTest,
                         ::testing::Values(RescaleCase{12345, 2, 1, "123.5"}, RescaleCase{-12345, 2, 1, "-123.5"},
                                           RescaleCase{12344, 2, 1, "123.4"}, RescaleCase{-12344, 2, 1, "-123.4"},
                                           RescaleCase{26750, 4, 2, "2.68"}, RescaleCase{5, 0, 4, "5.0000"},
                                           RescaleCase{-49999, 5, 0, "0"}, RescaleCase{-50000, 5, 0, "-1"},
                                           RescaleCase{std::numeric_limits<qint64>::max(), 18, 0, "9"},
                                           RescaleCase{std::numeric_limits<qint64>::min(), 0, 0,
                                                       "-9223372036854775808"}));

TEST(DecimalTest, RescaledThrowsOnOverflow)
{
    // qint64 max divided by 10, times 100, leaves the range. Widening 1 by 19 places needs 10^19
    // units, also beyond qint64.
    EXPECT_THROW(TKxDecimal(std::numeric_limits<qint64>::max() / 10, 0).Rescaled(2), EKxError);
    EXPECT_THROW(TKxDecimal(1, 0).Rescaled(19), EKxError);
}

// Ok is whether TryParse must succeed; Expected is then the ToString of what it read.
struct ParseCase {
    const char* Text;
    bool Ok;
    const char* Expected;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << c.Text << '"';
}

class DecimalParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DecimalParseTest, ReadsBrazilianAndMachineText)
{
    const ParseCase& c = GetParam();
    // The value starts non-zero, but it is checked only after a successful parse.
    TKxDecimal value(777, 0);
    EXPECT_EQ(TKxDecimal::TryParse(QString::fromUtf8(c.Text), &value), c.Ok) << c.Text;
    if (c.Ok) {
        EXPECT_EQ(value.ToString(), QString::fromLatin1(c.Expected)) << c.Text;
    }
}

// A lone comma or point marks the decimals. With both present, points group thousands and the
// comma marks decimals. Several points alone only group, so "1.234.567" is whole. Groups not of
// three digits ("12.34.5", "1.23,4") fail. So do exponents, a second comma and anything past the
// qint64 range. The written digits set the scale, so "0,000" keeps three. Spaces around the text
// and after a sign are allowed.
INSTANTIATE_TEST_SUITE_P(
    Values, DecimalParseTest,
    ::testing::Values(ParseCase{"1234,56", true, "1234.56"}, ParseCase{"1234.56", true, "1234.56"},
                      ParseCase{"1.234,56", true, "1234.56"}, ParseCase{"-0,5", true, "-0.5"},
                      ParseCase{"  12 ", true, "12"}, ParseCase{"+3", true, "3"},
                      ParseCase{"1.234.567", true, "1234567"}, ParseCase{"1.234.567,8", true, "1234567.8"},
                      ParseCase{",5", true, "0.5"}, ParseCase{"0,000", true, "0.000"},
                      ParseCase{"- 7,25", true, "-7.25"},
                      ParseCase{"9223372036854775807", true, "9223372036854775807"},
                      ParseCase{"-9223372036854775808", true, "-9223372036854775808"},
                      ParseCase{"9223372036854775808", false, ""}, ParseCase{"", false, ""},
                      ParseCase{"   ", false, ""}, ParseCase{"-", false, ""}, ParseCase{"abc", false, ""},
                      ParseCase{"12a", false, ""}, ParseCase{"1,2,3", false, ""}, ParseCase{"1.23,4", false, ""},
                      ParseCase{"12.34.5", false, ""}, ParseCase{"1e5", false, ""}, ParseCase{",", false, ""}));

TEST(DecimalTest, ToStringPadsFractions)
{
    // Values below one keep a leading "0", and the sign stays in front of it.
    EXPECT_EQ(TKxDecimal(-5, 1).ToString(), QStringLiteral("-0.5"));
    // The fraction is padded with zeros to Scale digits: 5 at scale 3 gives "0.005".
    EXPECT_EQ(TKxDecimal(5, 3).ToString(), QStringLiteral("0.005"));
    EXPECT_EQ(TKxDecimal(123456, 2).ToString(), QStringLiteral("1234.56"));
    EXPECT_EQ(TKxDecimal(-100, 0).ToString(), QStringLiteral("-100"));
}

TEST(DecimalTest, ComparesByValueWhateverTheScale)
{
    // 150 at scale 2 and 15 at scale 1 are both 1.5, so they must compare equal.
    EXPECT_EQ(TKxDecimal(150, 2), TKxDecimal(15, 1));
    EXPECT_LT(TKxDecimal(99, 2), TKxDecimal(1, 0));
    EXPECT_LT(TKxDecimal(-1, 0), TKxDecimal(-99, 2));
    // 1e-18 must not round to zero when compared.
    EXPECT_NE(TKxDecimal(1, 18), TKxDecimal(0, 0));
    // Multiplying qint64 max by 10^18 to reach a common scale would overflow, yet the comparison
    // must still answer 1.
    EXPECT_EQ(TKxDecimal(std::numeric_limits<qint64>::max(), 0).Compare(TKxDecimal(1, 18)), 1);
}

TEST(DecimalTest, ToDoubleIsTheNearestDouble)
{
    EXPECT_EQ(TKxDecimal(123456, 2).ToDouble(), 1234.56);
    EXPECT_EQ(TKxDecimal(-5, 1).ToDouble(), -0.5);
    // 18 significant digits exceed a double's precision. The result must still equal the double
    // the compiler picks for this literal.
    EXPECT_EQ(TKxDecimal(123456789012345678, 4).ToDouble(), 12345678901234.5678);
}

TEST(ValueTypesTest, DecimalConvertsInsideQVariant)
{
    // QVariant must convert the decimal to double and text and compare it by value. 123456e-2 and
    // 1234560e-3 must be equal.
    const QVariant value = QVariant::fromValue(TKxDecimal(123456, 2));
    EXPECT_EQ(value.toDouble(), 1234.56);
    EXPECT_EQ(value.toString(), QStringLiteral("1234.56"));
    EXPECT_EQ(value, QVariant::fromValue(TKxDecimal(1234560, 3)));
}

TEST(ValueTypesTest, TimeStampConvertsInsideQVariant)
{
    // Ticks are ten-thousandths of a second: (13·3600 + 45·60 + 30) · 10000 + 1234 is
    // 13:45:30.1234.
    const TKxTimeStamp stamp(QDate(2024, 2, 29), (qint64(13) * 3600 + 45 * 60 + 30) * 10000 + 1234);
    const QVariant value = QVariant::fromValue(stamp);
    // QDateTime keeps milliseconds only, so the 1234 ticks become 123 ms.
    EXPECT_EQ(value.toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 123)));
    EXPECT_EQ(value.toDate(), QDate(2024, 2, 29));
    // The text keeps all four tick digits.
    EXPECT_EQ(value.toString(), QStringLiteral("2024-02-29T13:45:30.1234"));
    KxRegisterValueTypes(); // a second call changes nothing
    EXPECT_EQ(value.toDate(), QDate(2024, 2, 29));
}

TEST(ValueTypesTest, TimeStampFromDateTimeKeepsTheMilliseconds)
{
    // 23:59:59.999 is 86,399,999 ms from midnight, and each millisecond is 10 ticks.
    const TKxTimeStamp stamp(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999)));
    EXPECT_EQ(stamp.Date(), QDate(2023, 12, 31));
    EXPECT_EQ(stamp.Ticks(), qint64(86399999) * 10);
    EXPECT_EQ(stamp.ToDateTime(), QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999)));
    // An invalid QDateTime makes an invalid stamp, and a default stamp gives an invalid QDateTime.
    EXPECT_FALSE(TKxTimeStamp(QDateTime()).IsValid());
    EXPECT_FALSE(TKxTimeStamp().ToDateTime().isValid());
}

} // namespace

// One ordering for every stored type: the index, ranges and Locate rely on it,
// and whole numbers of any width meet decimals and doubles by value.
TEST(ValueOrderTest, OrdersStoredValuesByValueWhateverTheirType)
{
    // Builds a decimal inside a QVariant, as stored values hold it.
    const auto dec = [](qint64 units, int scale) { return QVariant::fromValue(TKxDecimal(units, scale)); };
    const struct {
        QVariant A, B;
        int Order;  // KxCompareValues(A, B)
        bool Same;  // KxSameValue(A, B)
    } cases[] = {
        {qint64(5), qint64(5), 0, true},
        {qint64(-5), qint64(5), -1, false},
        {5, qint64(5), 0, true},
        {qint64(std::numeric_limits<qint64>::min()), qint64(std::numeric_limits<qint64>::max()), -1, false},
        {4000000000u, -1, 1, false},
        {QVariant::fromValue<short>(-2), QVariant::fromValue<ushort>(2), -1, false},
        {7, dec(700, 2), 0, true},
        {dec(-1, 2), qint64(0), -1, false},
        {dec(123, 2), dec(1230, 3), 0, true},
        {dec(124, 2), dec(1239, 3), 1, false},
        {2, 2.0, 0, false},  // equal, but a double is not the same value as a whole number
        {2.5, dec(25, 1), 0, false},
        {true, 1, 0, false},
        {QVariant(), 0, -1, false},
        {QVariant(), QVariant(), 0, true},
        // Keys of one whole-number type, and typed nulls of those types.
        {-3, 7, -1, false},
        {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1, false},
        {QVariant(QMetaType::fromType<int>()), 0, -1, false},
        {QVariant(QMetaType::fromType<qlonglong>()), qint64(0), -1, false},
        {QVariant(QMetaType::fromType<int>()), QVariant(QMetaType::fromType<int>()), 0, true},
        {QVariant(QMetaType::fromType<int>()), QVariant(), 0, true},
        {QVariant(QMetaType::fromType<TKxDecimal>()), dec(0, 2), -1, false},
        {dec(-150, 2), dec(-15, 1), 0, true},
        {dec(-151, 2), dec(-15, 1), -1, false},
        {QStringLiteral("ANA"), QStringLiteral("ana"), -1, false},
        {QStringLiteral("B"), QStringLiteral("A"), 1, false},
        {QStringLiteral("5"), 5, 1, false},  // texts after numbers
    };
    // Each case is checked both ways, so the order must be antisymmetric across mixed types.
    for (const auto& c : cases) {
        // Built from toString only to label a failure.
        const std::string what = c.A.toString().toStdString() + " ? " + c.B.toString().toStdString();
        // Widths and signedness do not matter: 4000000000u is above -1, short -2 is below ushort
        // 2, and 7 equals 7.00. Nulls, typed or not, sort before every value, including zero. Text
        // sorts after numbers, and by default "ANA" comes before "ana".
        EXPECT_EQ(KxCompareValues(c.A, c.B), c.Order) << what;
        EXPECT_EQ(KxCompareValues(c.B, c.A), -c.Order) << what;
        // KxSameValue is stricter than a zero order: 2 and 2.0, 2.5 and 2.5 as a decimal, or true
        // and 1 compare equal but are not the same value.
        EXPECT_EQ(KxSameValue(c.A, c.B), c.Same) << what;
    }
    // With Qt::CaseInsensitive, text differing only in case orders as equal.
    EXPECT_EQ(KxCompareValues(QStringLiteral("ANA"), QStringLiteral("ana"), Qt::CaseInsensitive), 0);
}

// The data set's null test reads the variant's flags in place: it must agree
// with Qt's own on every kind of null, typed ones and pointers included.
TEST(ValueNullTest, NullIsInvalidTypedNullOrNullPointer)
{
    // Its address gives the non-null pointer case.
    int target = 0;
    const struct {
        const char* What;
        QVariant Value;
        bool Null;
    } cases[] = {
        {"invalid", QVariant(), true},
        {"typed null int", QVariant(QMetaType::fromType<int>()), true},
        {"typed null decimal", QVariant(QMetaType::fromType<TKxDecimal>()), true},
        {"nullptr", QVariant::fromValue(nullptr), true},
        {"null pointer", QVariant::fromValue<void*>(nullptr), true},
        {"pointer", QVariant::fromValue<void*>(&target), false},
        {"zero", QVariant(0), false},
        {"zero decimal", QVariant::fromValue(TKxDecimal(0, 2)), false},
        {"empty text", QVariant(QString()), false},
        {"invalid date", QVariant(QDate()), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KxIsNull(c.Value), c.Null) << c.What;
        // Ties KxIsNull to Qt's own test, under which empty text and an invalid date are values,
        // not nulls.
        EXPECT_EQ(KxIsNull(c.Value), !c.Value.isValid() || c.Value.isNull()) << c.What;
    }
    qint64 n = 0;
    // A typed null holds no number to read.
    EXPECT_FALSE(KxWholeInPlace(QVariant(QMetaType::fromType<qlonglong>()), &n));
    // A short is refused though it is whole; int and qint64 variants are read.
    EXPECT_FALSE(KxWholeInPlace(QVariant::fromValue<short>(3), &n));
    ASSERT_TRUE(KxWholeInPlace(QVariant(-7), &n));
    EXPECT_EQ(n, -7);
    // qint64 min must be read exactly.
    ASSERT_TRUE(KxWholeInPlace(QVariant(std::numeric_limits<qint64>::min()), &n));
    EXPECT_EQ(n, std::numeric_limits<qint64>::min());
}

/*
 * Implements TKxDecimal arithmetic, parsing and conversion, TKxTimeStamp's QDateTime conversions,
 * and the QVariant registration of both types. Arithmetic results are computed in 128-bit integers
 * from the operands' 64-bit units and narrowed back through Checked or FitsInt64, which throw
 * EKxError when the value does not fit. FromDouble and TryParse both reduce their input to a
 * string of digits plus a decimal exponent and pass it to RoundDigits, so doubles and text round
 * the same way, half away from zero. KxRegisterValueTypes must run before QVariant converts either
 * type; std::call_once makes repeated calls harmless.
 */
#include "kxvalues.h"

#include "kxexception.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>

namespace KxValuesDetail {

using Int128 = __int128;

// 10^18 still fits in a qint64, so a unit count at 18 places keeps a usable integer part.
constexpr int kMaxScale = 18;

// Repeated multiplication; an exponent of zero or below gives 1.
Int128 PowerOfTen(int exponent)
{
    Int128 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// Whether a 128-bit intermediate can be narrowed to qint64 without loss.
bool FitsInt64(Int128 value)
{
    return value >= std::numeric_limits<qint64>::min() && value <= std::numeric_limits<qint64>::max();
}

void CheckScale(int scale)
{
    if (scale < 0 || scale > kMaxScale)
        throw EKxError(QStringLiteral("Número de casas decimais inválido: %1.").arg(scale));
}

[[noreturn]] void ThrowDecimalOverflow(const QString& what)
{
    throw EKxError(QStringLiteral("Valor fora da faixa permitida: %1.").arg(what));
}

// value = digits * 10^exponent, rounded half away from zero to `scale` places.
// False when the result does not fit in 64 bits.
bool RoundDigits(bool negative, std::string_view digits, int exponent, int scale, qint64* units)
{
    // How many places the digits move left to reach units at `scale`. It is computed in long long,
    // so a large exponent added to the scale cannot overflow an int. For 2.675 to two places:
    // digits "2675", exponent -3, shift -1.
    const long long shift = static_cast<long long>(exponent) + scale;
    // The magnitude may reach 2^63 only for a negative value, because -2^63 is a valid qint64 and
    // +2^63 is not.
    const Int128 limit = Int128(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    Int128 magnitude = 0;
    // Returns false as soon as the magnitude passes the limit, so the 128-bit value never grows
    // far beyond 64 bits.
    auto append = [&](char digit) {
        magnitude = magnitude * 10 + (digit - '0');
        return magnitude <= limit;
    };
    if (shift >= 0) {
        for (char c : digits) {
            if (!append(c))
                return false;
        }
        for (long long i = 0; i < shift; ++i) {
            // Zeros appended to zero change nothing, so padding a zero value stops at once,
            // however large the shift.
            if (magnitude == 0)
                break;
            if (!append('0'))
                return false;
        }
    } else {
        // Only the first `keep` digits survive. For the 2.675 case, keep = 4 - 1 = 3, giving 267,
        // and the first dropped digit is '5'.
        const long long keep = static_cast<long long>(digits.size()) + shift;
        for (long long i = 0; i < keep; ++i) {
            if (!append(digits[i]))
                return false;
        }
        // When keep is negative, every digit lies below the rounding place and the value rounds to
        // zero. Looking at the first dropped digit alone is enough: 5 or more means at least half
        // a unit.
        const char roundDigit = (keep >= 0 && keep < static_cast<long long>(digits.size())) ? digits[keep] : '0';
        if (roundDigit >= '5') {
            magnitude += 1;
            if (magnitude > limit)
                return false;
        }
    }
    *units = static_cast<qint64>(negative ? -magnitude : magnitude);
    return true;
}

// units / divisor, rounded half away from zero.
Int128 DivideRounded(Int128 units, Int128 divisor)
{
    // C++ division truncates toward zero, and the remainder takes the sign of `units`. The test is
    // 2|r| >= |d| without doubling. Example: -7 / 2 gives -3 with remainder -1; 1 >= 1, so the
    // result is -4.
    Int128 quotient = units / divisor;
    const Int128 remainder = units % divisor;
    const Int128 absRemainder = remainder < 0 ? -remainder : remainder;
    const Int128 absDivisor = divisor < 0 ? -divisor : divisor;
    if (absRemainder >= absDivisor - absRemainder)
        quotient += ((units < 0) != (divisor < 0)) ? -1 : 1;
    return quotient;
}

// The two values at their larger scale, in 128 bits.
int Align(const TKxDecimal& a, const TKxDecimal& b, Int128* ua, Int128* ub)
{
    // For 1.5 (15, scale 1) and 2.25 (225, scale 2), the scale is 2 and the units become 150 and
    // 225.
    const int scale = std::max(a.Scale(), b.Scale());
    *ua = Int128(a.Units()) * PowerOfTen(scale - a.Scale());
    *ub = Int128(b.Units()) * PowerOfTen(scale - b.Scale());
    return scale;
}

TKxDecimal Checked(Int128 units, int scale, const char* operation)
{
    // Narrowing fails only here, so intermediate values may exceed 64 bits freely.
    if (!FitsInt64(units))
        ThrowDecimalOverflow(QString::fromUtf8(operation));
    return TKxDecimal(static_cast<qint64>(units), scale);
}

} // namespace KxValuesDetail


TKxDecimal TKxDecimal::Abs() const
{
    // Going through unary minus makes the most negative value throw instead of wrapping.
    return m_units < 0 ? -*this : *this;
}

TKxDecimal TKxDecimal::operator+(const TKxDecimal& o) const
{
    using namespace KxValuesDetail;
    Int128 a = 0;
    Int128 b = 0;
    const int scale = Align(*this, o, &a, &b);
    return Checked(a + b, scale, "soma");
}

TKxDecimal TKxDecimal::operator-(const TKxDecimal& o) const
{
    using namespace KxValuesDetail;
    Int128 a = 0;
    Int128 b = 0;
    const int scale = Align(*this, o, &a, &b);
    return Checked(a - b, scale, "subtração");
}

TKxDecimal TKxDecimal::operator-() const
{
    using namespace KxValuesDetail;
    // Negating -2^63 gives 2^63, which Checked rejects.
    return Checked(-Int128(m_units), m_scale, "troca de sinal");
}

TKxDecimal TKxDecimal::operator*(const TKxDecimal& o) const
{
    using namespace KxValuesDetail;
    // A product of two qint64 values always fits exactly in 128 bits.
    const Int128 exact = Int128(m_units) * Int128(o.m_units);
    int scale = m_scale + o.m_scale;
    // The loop never drops below the larger input scale; a result that still does not fit at that
    // scale throws in Checked.
    const int floor = std::max(m_scale, o.m_scale);
    Int128 units = exact;
    // Above 18 places the scale itself does not fit; a value too long drops
    // decimals one at a time, each step rounded from the exact product.
    while ((scale > kMaxScale || !FitsInt64(units)) && scale > floor) {
        // Each step divides the exact product again rather than the previous step's result, so
        // rounding happens once. Example: (1, scale 12) × (1, scale 10) has scale 22; the loop
        // stops at 18 with 1 / 10^4 rounded, which is 0.
        --scale;
        units = DivideRounded(exact, PowerOfTen(m_scale + o.m_scale - scale));
    }
    // Reached only when an input scale is itself above 18.
    if (scale > kMaxScale)
        ThrowDecimalOverflow(QStringLiteral("multiplicação"));
    return Checked(units, scale, "multiplicação");
}

TKxDecimal TKxDecimal::operator/(const TKxDecimal& o) const
{
    // For example, 1 / 3 gives 0.3333333333 at scale 10.
    return Dividido(o, std::max({10, m_scale, o.m_scale}));
}

TKxDecimal TKxDecimal::Dividido(const TKxDecimal& divisor, int scale) const
{
    using namespace KxValuesDetail;
    CheckScale(scale);
    if (divisor.m_units == 0)
        throw EKxError(QStringLiteral("Divisão por zero."));
    // (a / 10^sa) / (b / 10^sb) at `scale` is a * 10^shift / b. a * 10^shift may
    // pass 128 bits, so the digits past the integral part come by long division.
    const int shift = scale + divisor.m_scale - m_scale;
    // The sign is set aside and both magnitudes are positive, so rounding below only ever
    // increases the quotient.
    const bool negative = (m_units < 0) != (divisor.m_units < 0);
    const Int128 numerator = m_units < 0 ? -Int128(m_units) : Int128(m_units);
    Int128 denominator = divisor.m_units < 0 ? -Int128(divisor.m_units) : Int128(divisor.m_units);
    // A negative shift moves the scaling onto the denominator. 12.345 / 1 at scale 1: shift -2,
    // 12345 / 100 = 123 with remainder 45; 45 < 55, so the result is 12.3.
    if (shift < 0)
        denominator *= PowerOfTen(-shift);
    // The limit is 2^63, because a negative result may be exactly -2^63. The check on each digit
    // stops the quotient before it can outgrow 128 bits; Checked does the final signed test.
    const Int128 limit = Int128(std::numeric_limits<qint64>::max()) + 1;
    Int128 quotient = numerator / denominator;
    Int128 remainder = numerator % denominator;
    // Long division, one digit per step. For 1 / 3 at scale 10, ten steps give 3333333333 with
    // remainder 1.
    for (int i = 0; i < shift; ++i) {
        remainder *= 10;
        quotient = quotient * 10 + remainder / denominator;
        remainder %= denominator;
        if (quotient > limit)
            ThrowDecimalOverflow(QStringLiteral("divisão"));
    }
    // 2r >= denominator means the rest is at least half a unit, so the quotient rounds up in
    // magnitude.
    if (remainder >= denominator - remainder)
        quotient += 1;
    return Checked(negative ? -quotient : quotient, scale, "divisão");
}

TKxDecimal TKxDecimal::Rescaled(int scale) const
{
    using namespace KxValuesDetail;
    CheckScale(scale);
    if (scale == m_scale)
        return *this;
    Int128 units = m_units;
    if (scale > m_scale) {
        // Padding up can overflow; the error message names the value being rescaled.
        units *= PowerOfTen(scale - m_scale);
        if (!FitsInt64(units))
            ThrowDecimalOverflow(ToString());
    } else {
        const Int128 divisor = PowerOfTen(m_scale - scale);
        Int128 quotient = units / divisor;
        const Int128 remainder = units % divisor;
        const Int128 twice = remainder < 0 ? -remainder * 2 : remainder * 2;
        // Half away from zero: 1.235 to two places gives a quotient of 123, remainder 5, twice 10
        // >= 10, so 1.24; -1.235 gives -1.24.
        if (twice >= divisor)
            quotient += units < 0 ? -1 : 1;
        units = quotient;
    }
    return TKxDecimal(static_cast<qint64>(units), scale);
}

double TKxDecimal::ToDouble() const
{
    using namespace KxValuesDetail;
    // Both operands exact in a double: the quotient is correctly rounded.
    constexpr qint64 exactLimit = qint64(1) << 53;
    // Integers below 2^53 and powers of ten up to 10^22 are exact doubles, so a single IEEE
    // division is correctly rounded.
    if (m_scale <= 22 && m_units > -exactLimit && m_units < exactLimit)
        return static_cast<double>(m_units) / std::pow(10.0, m_scale);
    // Otherwise the exact decimal text is parsed by from_chars, which rounds to the nearest
    // double.
    const QByteArray text = ToString().toLatin1();
    double value = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return value;
}

QString TKxDecimal::ToString() const
{
    using namespace KxValuesDetail;
    const bool negative = m_units < 0;
    // The negation is done in unsigned arithmetic so that -2^63, which has no positive qint64,
    // still yields its magnitude.
    quint64 magnitude = negative ? quint64(0) - quint64(m_units) : quint64(m_units);
    QString digits = QString::number(magnitude);
    if (m_scale > 0) {
        if (digits.size() <= m_scale)
            digits = QString(m_scale - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - m_scale, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

TKxDecimal TKxDecimal::FromDouble(double value, int scale)
{
    using namespace KxValuesDetail;
    CheckScale(scale);
    if (!std::isfinite(value))
        throw EKxError(QStringLiteral("Valor numérico inválido."));
    char buffer[64];
    // Without a format, to_chars writes the shortest text that reads back to the same double:
    // "2.675" rather than its longer binary expansion. That is why 2.675 rounds to 2.68.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string_view text(buffer, result.ptr - buffer);

    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int exponent = 0;
    const auto ePos = text.find('e');
    // Scientific output such as "1.5e-07" keeps its exponent; the mantissa is then handled like
    // plain text.
    if (ePos != std::string_view::npos) {
        std::string_view expText = text.substr(ePos + 1);
        if (!expText.empty() && expText.front() == '+')
            expText.remove_prefix(1);
        std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
        text = text.substr(0, ePos);
    }
    std::string digits;
    // The point is removed, and each digit after it lowers the exponent by one: "1.5e-07" becomes
    // digits "15" with exponent -8.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '.')
            exponent -= static_cast<int>(text.size() - i - 1);
        else
            digits += text[i];
    }
    qint64 units = 0;
    if (!RoundDigits(negative, digits, exponent, scale, &units))
        ThrowDecimalOverflow(QString::number(value, 'g', 17));
    return TKxDecimal(units, scale);
}

bool TKxDecimal::TryParse(const QString& text, TKxDecimal* out)
{
    using namespace KxValuesDetail;
    const QString trimmed = text.trimmed();
    int pos = 0;
    bool negative = false;
    // At most one sign. Blanks between the sign and the digits are removed by the second trim.
    if (pos < trimmed.size() && (trimmed[pos] == QLatin1Char('-') || trimmed[pos] == QLatin1Char('+'))) {
        negative = trimmed[pos] == QLatin1Char('-');
        ++pos;
    }
    const QString body = trimmed.mid(pos).trimmed();
    if (body.isEmpty())
        return false;

    // The decimal separator: the comma when there is one (dots then group
    // thousands); otherwise a single dot; several dots only group thousands.
    const int commas = body.count(QLatin1Char(','));
    const int dots = body.count(QLatin1Char('.'));
    QChar decimalSeparator;
    QChar groupSeparator;
    // Examples: "1.234,56" has a comma decimal with dot groups; "1.234" reads as 1.234;
    // "1.234.567" is grouping only, giving 1234567; "1,2,3" is rejected.
    if (commas > 1)
        return false;
    if (commas == 1) {
        decimalSeparator = QLatin1Char(',');
        if (dots > 0)
            groupSeparator = QLatin1Char('.');
    } else if (dots == 1) {
        decimalSeparator = QLatin1Char('.');
    } else if (dots > 1) {
        groupSeparator = QLatin1Char('.');
    }

    QString integerPart = body;
    QString fractionPart;
    if (!decimalSeparator.isNull()) {
        const int at = body.indexOf(decimalSeparator);
        integerPart = body.left(at);
        fractionPart = body.mid(at + 1);
    }
    if (!groupSeparator.isNull()) {
        const QStringList groups = integerPart.split(groupSeparator);
        // The first group needs one to three digits and every later group exactly three, so
        // "12.34,5" is rejected. An empty integer part is allowed only without grouping: ".5"
        // reads as 0.5.
        if (groups.first().isEmpty() || groups.first().size() > 3)
            return false;
        for (int i = 1; i < groups.size(); ++i) {
            if (groups[i].size() != 3)
                return false;
        }
        integerPart = groups.join(QString());
    }
    // A bare separator such as "." or "," is rejected.
    if (integerPart.isEmpty() && fractionPart.isEmpty())
        return false;

    std::string digits;
    for (const QString& part : {integerPart, fractionPart}) {
        for (QChar c : part) {
            // Any other character, including an inner blank or a second sign, rejects the whole
            // text.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            digits += static_cast<char>(c.unicode());
        }
    }
    // Fraction digits beyond 18 are rounded at the 18th place by RoundDigits. An overflow there
    // returns false instead of throwing.
    const int scale = std::min<int>(static_cast<int>(fractionPart.size()), kMaxScale);
    qint64 units = 0;
    if (!RoundDigits(negative, digits, -static_cast<int>(fractionPart.size()), scale, &units))
        return false;
    // `out` may be null, to validate only.
    if (out)
        *out = TKxDecimal(units, scale);
    return true;
}

int TKxDecimal::Compare(const TKxDecimal& other) const
{
    using namespace KxValuesDetail;
    // Values of one column share their scale: no widening needed.
    if (m_scale == other.m_scale)
        return m_units < other.m_units ? -1 : (m_units > other.m_units ? 1 : 0);
    const int scale = std::max(m_scale, other.m_scale);
    // Widening in 128 bits is exact, so values at different scales compare by value without
    // rounding.
    const Int128 a = Int128(m_units) * PowerOfTen(scale - m_scale);
    const Int128 b = Int128(other.m_units) * PowerOfTen(scale - other.m_scale);
    return a < b ? -1 : (a > b ? 1 : 0);
}

TKxTimeStamp::TKxTimeStamp(const QDateTime& value)
{
    // An invalid QDateTime leaves the timestamp at its default: an invalid date with zero ticks.
    if (value.isValid()) {
        m_date = value.date();
        // Milliseconds times 10 give ten-thousandths, so the last tick digit is always 0 here.
        m_ticks = qint64(value.time().msecsSinceStartOfDay()) * 10;
    }
}

QDateTime TKxTimeStamp::ToDateTime() const
{
    if (!IsValid())
        return QDateTime();
    // Dividing by 10 drops the sub-millisecond tick.
    return QDateTime(m_date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(m_ticks / 10)));
}

namespace KxValuesDetail {

QString TimeStampText(const TKxTimeStamp& value)
{
    if (!value.IsValid())
        return QString();
    // Ticks 450000123 give 45000 seconds, so "12:30:00", and a fraction of "0123". An invalid
    // timestamp gives an empty string.
    const qint64 seconds = value.Ticks() / 10000;
    return QStringLiteral("%1T%2:%3:%4.%5")
        .arg(value.Date().toString(Qt::ISODate))
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(value.Ticks() % 10000, 4, 10, QLatin1Char('0'));
}

} // namespace KxValuesDetail


void KxRegisterValueTypes()
{
    static std::once_flag once;
    // Runs the registrations once, even when calls come from several threads.
    std::call_once(once, [] {
        qRegisterMetaType<TKxDecimal>();
        qRegisterMetaType<TKxTimeStamp>();
        QMetaType::registerConverter<TKxDecimal, double>(&TKxDecimal::ToDouble);
        QMetaType::registerConverter<TKxDecimal, QString>(&TKxDecimal::ToString);
        QMetaType::registerConverter<TKxTimeStamp, QDateTime>(&TKxTimeStamp::ToDateTime);
        QMetaType::registerConverter<TKxTimeStamp, QDate>(&TKxTimeStamp::Date);
        QMetaType::registerConverter<TKxTimeStamp, QString>(&KxValuesDetail::TimeStampText);
    });
}

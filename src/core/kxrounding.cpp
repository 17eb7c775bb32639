#include "kxrounding.h"

#include "kxexception.h"
#include "kxnumberutils.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QVector>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

// Named, not anonymous: the area is built as a unity build.
namespace KxRoundingImpl {

// 2 selects the rule that raises only above 0,55; any other value rounds half up.
std::atomic<int> g_method{1};

struct Masks {
    QMutex lock;
    QString value = QStringLiteral("#,##0.00");
    QString quantity = QStringLiteral("#,##0.000");
};

Masks& GlobalMasks()
{
    // A function-local static, so the masks are built on first use with their defaults.
    static Masks masks;
    return masks;
}

// A decimal number as digit texts: no leading zeros in the integer part (empty
// for zero), the fraction as many digits as it has.
struct Decimal {
    bool negative = false;
    QByteArray intDigits;
    QByteArray fracDigits;

    bool IsZero() const
    {
        for (char c : intDigits)
            if (c != '0')
                return false;
        for (char c : fracDigits)
            if (c != '0')
                return false;
        return true;
    }
};

// The shortest decimal text that reads back as the same double: 2.675 is "2.675",
// not the 2.67499999... the binary value holds.
bool FromDouble(double value, Decimal* out)
{
    // NaN and infinities are refused; the callers then return the value unchanged, an empty text
    // or QString::number.
    if (!std::isfinite(value))
        return false;
    char buffer[512];
    // to_chars without a precision gives the shortest digits that read back as the same double. In
    // fixed form even the extreme doubles take only a few hundred characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return false;
    QByteArray text(buffer, int(result.ptr - buffer));
    Decimal d;
    if (text.startsWith('-')) {
        d.negative = true;
        text.remove(0, 1);
    }
    const int point = text.indexOf('.');
    d.intDigits = point < 0 ? text : text.left(point);
    d.fracDigits = point < 0 ? QByteArray() : text.mid(point + 1);
    // With the leading zeros stripped, 0.5 becomes an empty integer part and a fraction of "5".
    while (!d.intDigits.isEmpty() && d.intDigits.at(0) == '0')
        d.intDigits.remove(0, 1);
    *out = d;
    return true;
}

// Adds one unit of the last digit to a text of digits.
void Increment(QByteArray& digits)
{
    // Carries through trailing nines: "199" becomes "200", and "99" becomes "100" by prepending.
    int i = digits.size() - 1;
    while (i >= 0 && digits.at(i) == '9') {
        digits[i] = '0';
        --i;
    }
    if (i < 0)
        digits.prepend('1');
    else
        digits[i] = char(digits.at(i) + 1);
}

// Keeps `places` decimals. Method 2 raises the last kept digit only when the
// dropped fraction is above 0,55; any other method from 0,5 on. The sign stays.
Decimal Round(const Decimal& value, int places, int method)
{
    places = qMax(0, places);
    QByteArray kept = value.fracDigits.left(places);
    while (kept.size() < places)
        kept.append('0');
    const QByteArray dropped = value.fracDigits.mid(places);

    bool raise = false;
    // Both texts are padded to the same width, so comparing the bytes compares the numbers. For
    // 2.675 at 2 places, "5" becomes "50", which is not above "55", so the result is 2.67; method
    // 1 gives 2.68. A dropped "551" against "550" does raise.
    if (method == 2) {
        const int width = qMax(int(dropped.size()), 2);
        QByteArray threshold("55");
        QByteArray fraction = dropped;
        while (threshold.size() < width)
            threshold.append('0');
        while (fraction.size() < width)
            fraction.append('0');
        raise = fraction > threshold;
    } else {
        raise = !dropped.isEmpty() && dropped.at(0) >= '5';
    }

    QByteArray digits = value.intDigits + kept;
    // A zero with no kept places still gets a digit, so Increment has something to raise.
    if (digits.isEmpty())
        digits = "0";
    if (raise)
        Increment(digits);
    // Keeps at least one integer digit before the split. For 0.05 at 1 place, the digits "0"
    // become "1" and then "01", giving 0.1.
    while (digits.size() < places + 1)
        digits.prepend('0');

    Decimal result;
    result.intDigits = digits.left(digits.size() - places);
    result.fracDigits = digits.right(places);
    while (!result.intDigits.isEmpty() && result.intDigits.at(0) == '0')
        result.intDigits.remove(0, 1);
    // A negative value that rounds to zero (-0.004 at 2 places) loses its sign.
    result.negative = value.negative && !result.IsZero();
    return result;
}

QByteArray MachineText(const Decimal& value)
{
    QByteArray text;
    if (value.negative)
        text.append('-');
    text.append(value.intDigits.isEmpty() ? QByteArray("0") : value.intDigits);
    if (!value.fracDigits.isEmpty())
        text.append('.').append(value.fracDigits);
    return text;
}

Decimal FromExact(const TKxDecimal& value)
{
    // Relies on ToString writing a leading '-' and a '.' point.
    const QByteArray text = value.ToString().toLatin1();
    Decimal d;
    d.negative = text.startsWith('-');
    const QByteArray body = d.negative ? text.mid(1) : text;
    const int point = body.indexOf('.');
    d.intDigits = point < 0 ? body : body.left(point);
    d.fracDigits = point < 0 ? QByteArray() : body.mid(point + 1);
    while (!d.intDigits.isEmpty() && d.intDigits.at(0) == '0')
        d.intDigits.remove(0, 1);
    return d;
}

TKxDecimal ToExact(const Decimal& value)
{
    TKxDecimal result;
    if (!TKxDecimal::TryParse(QString::fromLatin1(MachineText(value)), &result))
        throw EKxError(QStringLiteral("Valor fora da faixa permitida: %1.").arg(QString::fromLatin1(MachineText(value))));
    return result;
}

// The rule of Round on the units of an exact value: `dropped` of `divisor`
// (a power of ten) is what falls off the magnitude. Method 2 raises only past
// 0.55 of the last kept digit; the others from half of it.
bool RaisesUnits(__int128 dropped, __int128 divisor, int method)
{
    // For a divisor of 1000, a dropped 551 gives 55100 > 55000 and raises, while 550 does not. The
    // half-up rule raises from 500 on.
    if (method == 2)
        return dropped * 100 > divisor * 55;
    return dropped * 2 >= divisor;
}

// The one rounding of exact values; the double routines share Round itself.
// Documents round every money and tax value, so the value is rounded on its
// units; the digit text is left for results outside the decimal's range,
// whose refusal it words.
TKxDecimal RoundExact(const TKxDecimal& value, int places)
{
    // Only 0 to 18 places are accepted; RoundDecimals passes its argument here unchecked.
    if (places < 0 || places > 18)
        throw EKxError(QStringLiteral("Número de casas decimais inválido: %1.").arg(places));
    const int scale = value.Scale();
    if (scale >= 0 && scale <= 18) {
        // The gap between scale and places is at most 18 digits here, so the power of ten fits
        // easily.
        __int128 pow = 1;
        for (int i = 0; i < std::abs(scale - places); ++i)
            pow *= 10;
        const __int128 units = value.Units();
        // Rounding works on the magnitude and the sign is put back after, so halves go away from
        // zero: -12.345 becomes -12.35 at 2 places, as 12345 / 10 = 1234 with 5 dropped is raised
        // to 1235.
        const __int128 magnitude = units < 0 ? -units : units;
        __int128 rounded;
        if (places >= scale) {
            // More places than the value has only scale it up: 12.3 (123 at scale 1) becomes 12300
            // at scale 3.
            rounded = magnitude * pow;
        } else {
            rounded = magnitude / pow;
            if (RaisesUnits(magnitude % pow, pow, g_method.load()))
                ++rounded;
        }
        // A result past qint64, or a scale outside 0 to 18, takes the digit path instead; ToExact
        // there throws with the value's text if it is out of range.
        if (rounded <= std::numeric_limits<qint64>::max())
            return TKxDecimal(qint64(units < 0 ? -rounded : rounded), places);
    }
    return ToExact(Round(FromExact(value), places, g_method.load()));
}

double ToDouble(const Decimal& value)
{
    // QByteArray reads in the C locale, whatever the machine's.
    return MachineText(value).toDouble();
}

struct Token {
    enum Kind { Literal, IntDigit, FracDigit, Point } kind = Literal;
    QString text;
};

struct Section {
    QVector<Token> tokens;
    // intPlaces and fracPlaces count the 0 and # placeholders before and after the point. minInt
    // counts digits from the first integer 0 on, and minFrac counts up to the last fraction 0. For
    // "#,##0.00" these are 4, 1, 2 and 2.
    int intPlaces = 0;
    int minInt = 0;
    int fracPlaces = 0;
    int minFrac = 0;
    bool thousands = false;
    bool hasPoint = false;
};

QStringList SplitSections(const QString& mask)
{
    QStringList sections;
    QString current;
    // A ';' inside quotes does not split. The quotes stay in the section for ParseSection, and an
    // unclosed quote runs to the end. Even an empty mask gives one section.
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    sections.append(current);
    return sections;
}

Section ParseSection(const QString& text)
{
    Section s;
    int firstZero = -1;
    int lastFracZero = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"' || c == u'\'') {
            const int end = text.indexOf(c, i + 1);
            const int stop = end < 0 ? text.size() : end;
            // Quoted text becomes one literal without its quotes.
            s.tokens.append({Token::Literal, text.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'0' || c == u'#') {
            if (s.hasPoint) {
                if (c == u'0')
                    lastFracZero = s.fracPlaces;
                ++s.fracPlaces;
                s.tokens.append({Token::FracDigit, QString()});
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = s.intPlaces;
                ++s.intPlaces;
                s.tokens.append({Token::IntDigit, QString()});
            }
        } else if (c == u'.') {
            // Only the first point is the decimal point; later ones say nothing.
            if (!s.hasPoint) {
                s.hasPoint = true;
                s.tokens.append({Token::Point, QString()});
            }
        } else if (c == u',') {
            // A comma anywhere before the point turns on grouping; commas after it are ignored.
            if (!s.hasPoint)
                s.thousands = true;
        } else {
            s.tokens.append({Token::Literal, QString(c)});
        }
    }
    s.minInt = firstZero < 0 ? 0 : s.intPlaces - firstZero;
    s.minFrac = lastFracZero + 1;
    return s;
}

QString Format(const Section& s, const Decimal& value, bool withMinus)
{
    QByteArray intShown = value.intDigits;
    while (intShown.size() < s.minInt)
        intShown.prepend('0');
    // Trailing zeros are cut down to minFrac, so "0.0#" shows 2.50 as "2,5".
    QByteArray fracShown = value.fracDigits.left(s.fracPlaces);
    while (fracShown.size() > s.minFrac && fracShown.endsWith('0'))
        fracShown.chop(1);

    // The output always uses a decimal comma and thousands points, whatever characters the mask
    // uses.
    QString out;
    if (withMinus)
        out.append(u'-');
    const int len = intShown.size();
    bool intEmitted = false;
    // j counts integer digits from the right; a point goes after every third.
    auto emitDigits = [&](int from, int to) {
        for (int j = from; j >= to; --j) {
            out.append(QLatin1Char(intShown.at(len - 1 - j)));
            if (s.thousands && j > 0 && j % 3 == 0)
                out.append(u'.');
        }
        intEmitted = true;
    };

    int intIndex = 0;
    int fracIndex = 0;
    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out.append(t.text);
            break;
        case Token::IntDigit: {
            // The first integer placeholder writes every extra leading digit through its own slot,
            // and later placeholders write one digit only if the number reaches them. For
            // "#,##0.00" and 1234567.8, the first writes "1.234." and the others "567", then
            // ",80".
            const int slot = s.intPlaces - 1 - intIndex;
            if (intIndex == 0)
                emitDigits(len - 1, slot);
            else if (slot < len)
                emitDigits(slot, slot);
            ++intIndex;
            break;
        }
        case Token::Point:
            // A mask with no integer placeholders (".00") writes the integer part at the point.
            if (s.intPlaces == 0)
                emitDigits(len - 1, 0);
            // The comma appears only when fraction digits follow, so "#.##" shows 0.5 as ",5" and
            // 3 as "3".
            if (!fracShown.isEmpty())
                out.append(u',');
            break;
        case Token::FracDigit:
            if (fracIndex < fracShown.size())
                out.append(QLatin1Char(fracShown.at(fracIndex)));
            ++fracIndex;
            break;
        }
    }
    // With neither integer placeholders nor a point, the digits go after all the literals.
    if (!intEmitted)
        emitDigits(len - 1, 0);
    return out;
}

} // namespace KxRoundingImpl

void SetRoundingMethod(int method)
{
    KxRoundingImpl::g_method.store(method);
}

int RoundingMethod()
{
    return KxRoundingImpl::g_method.load();
}

void SetValueMask(const QString& mask)
{
    QMutexLocker locker(&KxRoundingImpl::GlobalMasks().lock);
    KxRoundingImpl::GlobalMasks().value = mask;
}

QString ValueMask()
{
    QMutexLocker locker(&KxRoundingImpl::GlobalMasks().lock);
    return KxRoundingImpl::GlobalMasks().value;
}

void SetQuantityMask(const QString& mask)
{
    QMutexLocker locker(&KxRoundingImpl::GlobalMasks().lock);
    KxRoundingImpl::GlobalMasks().quantity = mask;
}

QString QuantityMask()
{
    QMutexLocker locker(&KxRoundingImpl::GlobalMasks().lock);
    return KxRoundingImpl::GlobalMasks().quantity;
}

int KxMaskDecimals(const QString& mask)
{
    // The same few masks are asked for again and again ("0.00", the value
    // mask): parsing one is most of the cost of rounding a value.
    struct TLastMask {
        QString mask;
        int decimals = -1;
    };
    // A four-entry ring per thread; a new mask replaces the oldest entry, and decimals of -1 marks
    // an unused one. Only the first section's fraction places count.
    thread_local TLastMask last[4];
    thread_local int next = 0;
    for (const TLastMask& known : last) {
        if (known.decimals >= 0 && known.mask == mask)
            return known.decimals;
    }
    const int decimals = KxRoundingImpl::ParseSection(KxRoundingImpl::SplitSections(mask).first()).fracPlaces;
    last[next] = {mask, decimals};
    next = (next + 1) % 4;
    return decimals;
}

double RoundByMask(const QString& mask, double value)
{
    KxRoundingImpl::Decimal d;
    // A non-finite value comes back unchanged.
    if (!KxRoundingImpl::FromDouble(value, &d))
        return value;
    return KxRoundingImpl::ToDouble(KxRoundingImpl::Round(d, KxMaskDecimals(mask), RoundingMethod()));
}

QString FormatByMask(const QString& mask, double value)
{
    if (mask.isEmpty())
        return KxFloatToStr(value);
    KxRoundingImpl::Decimal d;
    if (!KxRoundingImpl::FromDouble(value, &d))
        return QString();
    const QStringList sections = KxRoundingImpl::SplitSections(mask);
    const KxRoundingImpl::Section first = KxRoundingImpl::ParseSection(sections.first());
    // The value is rounded by the first section before any section is chosen, so -0.001 under
    // "0.00;;zero" picks the zero section.
    const KxRoundingImpl::Decimal rounded = KxRoundingImpl::Round(d, first.fracPlaces, RoundingMethod());

    if (rounded.IsZero() && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        const KxRoundingImpl::Section zero = KxRoundingImpl::ParseSection(sections.at(2));
        return KxRoundingImpl::Format(zero, KxRoundingImpl::Round(rounded, zero.fracPlaces, 1), false);
    }
    // The negative section is written without a minus, so its own literals show the sign:
    // "#,##0.00;(#,##0.00)" shows -5 as "(5,00)". The zero and negative sections round again to
    // their own places with method 1.
    if (rounded.negative && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        const KxRoundingImpl::Section negative = KxRoundingImpl::ParseSection(sections.at(1));
        return KxRoundingImpl::Format(negative, KxRoundingImpl::Round(rounded, negative.fracPlaces, 1), false);
    }
    return KxRoundingImpl::Format(first, rounded, rounded.negative);
}

double RoundValue(double value)
{
    return RoundByMask(ValueMask(), value);
}

QString FormatValue(double value)
{
    return FormatByMask(ValueMask(), value);
}

QString FormatMoney(double value)
{
    // A fixed mask, independent of the value mask.
    return FormatByMask(QStringLiteral("#,##0.00"), value);
}

double RoundQuantity(double value)
{
    return RoundByMask(QuantityMask(), value);
}

QString FormatQuantity(double value)
{
    return FormatByMask(QuantityMask(), value);
}

TKxDecimal RoundByMask(const QString& mask, const TKxDecimal& value)
{
    return KxRoundingImpl::RoundExact(value, KxMaskDecimals(mask));
}

TKxDecimal RoundValue(const TKxDecimal& value)
{
    return RoundByMask(ValueMask(), value);
}

TKxDecimal RoundQuantity(const TKxDecimal& value)
{
    return RoundByMask(QuantityMask(), value);
}

TKxDecimal RoundDecimals(const TKxDecimal& value, int decimals)
{
    return KxRoundingImpl::RoundExact(value, decimals);
}

QString KxFixedText(double value, int decimals)
{
    KxRoundingImpl::Decimal d;
    if (!KxRoundingImpl::FromDouble(value, &d))
        return QString::number(value);
    // Always rounds half up, whatever the global method, and writes a '.' point; negative decimals
    // count as 0.
    return QString::fromLatin1(KxRoundingImpl::MachineText(KxRoundingImpl::Round(d, decimals, 1)));
}

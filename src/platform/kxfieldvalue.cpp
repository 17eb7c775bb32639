/*
 * Turns field types into stored metatypes, orders and equates stored QVariants, and reads and
 * writes the program's fixed text forms. KxCompareValues and KxSameValue try two in-place fast
 * paths (one whole-number type, two decimals) before classing each value and calling
 * FvCompareClassed. The parsers write their output only on success, so the caller's value is
 * untouched on failure. Timestamp ticks are ten thousand per second throughout.
 */
#include "kxfieldvalue.h"

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>

namespace {

// Values of different classes, a boolean against a number aside, order by this position: nulls
// first, unknown types last.
enum FvValueClass { FvvcNull, FvvcBool, FvvcNumber, FvvcTime, FvvcDateTime, FvvcString, FvvcBytes, FvvcOther };

// Built once; FvBothDecimals compares interface pointers against this one.
const QMetaType& FvDecimalType()
{
    static const QMetaType t = QMetaType::fromType<TKxDecimal>();
    return t;
}

const QMetaType& FvTimeStampType()
{
    static const QMetaType t = QMetaType::fromType<TKxTimeStamp>();
    return t;
}

// A null of any type classes as FvvcNull. The two custom types get their ids at run time, so they
// are tested after the switch.
FvValueClass FvClassOf(const QVariant& v)
{
    if (KxIsNull(v))
        return FvvcNull;
    const QMetaType t = v.metaType();
    switch (t.id()) {
    case QMetaType::Bool:
        return FvvcBool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return FvvcNumber;
    case QMetaType::QTime:
        return FvvcTime;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FvvcDateTime;
    case QMetaType::QString:
        return FvvcString;
    case QMetaType::QByteArray:
        return FvvcBytes;
    default:
        break;
    }
    if (t == FvDecimalType())
        return FvvcNumber;
    if (t == FvTimeStampType())
        return FvvcDateTime;
    return FvvcOther;
}

// A TKxDecimal is not floating, which keeps decimals on the exact comparison paths.
bool FvIsFloating(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

double FvNumberAsDouble(const QVariant& v)
{
    if (v.metaType() == FvDecimalType())
        return v.value<TKxDecimal>().ToDouble();
    return v.toDouble();
}

// Integral values convert exactly at scale 0.
TKxDecimal FvNumberAsDecimal(const QVariant& v)
{
    if (v.metaType() == FvDecimalType())
        return *static_cast<const TKxDecimal*>(v.constData());
    qint64 n = 0;
    if (KxIntegralOf(v, &n))
        return TKxDecimal(n, 0);
    if (v.metaType().id() == QMetaType::ULongLong)
        return TKxDecimal(qint64(v.toULongLong()), 0);
    return TKxDecimal(v.toLongLong(), 0);
}

// A QDate becomes that day at 0 ticks, so dates and timestamps compare on one time line.
TKxTimeStamp FvAsTimeStamp(const QVariant& v)
{
    if (v.metaType() == FvTimeStampType())
        return v.value<TKxTimeStamp>();
    if (v.metaType().id() == QMetaType::QDateTime)
        return TKxTimeStamp(v.toDateTime());
    return TKxTimeStamp(v.toDate(), 0);
}

template <typename T>
int FvCmp(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Example, in 2025: start is 1955 and the century base 1900; year 24 gives 1924, below start, so
// 2024; year 70 gives 1970 and stays. Four-digit years pass unchanged.
int FvExpandYear(int year, int digits)
{
    if (digits > 2)
        return year;
    // Two-digit years fall in the 100 years that start 70 years back.
    const int current = QDate::currentDate().year();
    const int start = current - 70;
    int full = (start / 100) * 100 + year;
    if (full < start)
        full += 100;
    return full;
}

}  // namespace

QMetaType KxStorageType(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftMemo:
        return QMetaType::fromType<QString>();
    case ftSmallint:
    case ftInteger:
        return QMetaType::fromType<int>();
    case ftLargeint:
        return QMetaType::fromType<qlonglong>();
    case ftBoolean:
        return QMetaType::fromType<bool>();
    case ftFloat:
        return QMetaType::fromType<double>();
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return FvDecimalType();
    case ftDate:
        return QMetaType::fromType<QDate>();
    case ftTime:
        return QMetaType::fromType<QTime>();
    case ftTimeStamp:
        return FvTimeStampType();
    case ftBlob:
        return QMetaType::fromType<QByteArray>();
    case ftUnknown:
        break;
    }
    // ftUnknown and values outside the enum give an invalid QMetaType.
    return QMetaType();
}

namespace {

// ca and cb must be the FvClassOf of a and b: the string case reads QString storage on that
// promise.
int FvCompareClassed(const QVariant& a, FvValueClass ca, const QVariant& b, FvValueClass cb, Qt::CaseSensitivity cs)
{
    if (ca != cb) {
        // A number and a boolean meet as 0/1; everything else orders by class.
        if ((ca == FvvcBool && cb == FvvcNumber) || (ca == FvvcNumber && cb == FvvcBool))
            return FvCmp(FvNumberAsDouble(a), FvNumberAsDouble(b));
        // Example: a null against anything gives -1, a string against a number gives 1.
        return FvCmp(int(ca), int(cb));
    }
    switch (ca) {
    case FvvcNull:
        return 0;
    case FvvcBool:
        return FvCmp(a.toBool(), b.toBool());
    case FvvcNumber: {
        if (FvIsFloating(a) || FvIsFloating(b))
            return FvCmp(FvNumberAsDouble(a), FvNumberAsDouble(b));
        // Keys and codes: two whole numbers compare as they are.
        qint64 x = 0, y = 0;
        if (KxIntegralOf(a, &x) && KxIntegralOf(b, &y))
            return FvCmp(x, y);
        // Remaining mixes, such as a decimal against an integer, compare as TKxDecimal.
        return FvNumberAsDecimal(a).Compare(FvNumberAsDecimal(b));
    }
    case FvvcTime:
        return FvCmp(a.toTime(), b.toTime());
    case FvvcDateTime:
        return FvCmp(FvAsTimeStamp(a), FvAsTimeStamp(b));
    case FvvcString: {
        // Both hold a QString (the class says so): compared in place.
        const int c = QString::compare(*static_cast<const QString*>(a.constData()),
                                       *static_cast<const QString*>(b.constData()), cs);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case FvvcBytes:
        return FvCmp(a.toByteArray(), b.toByteArray());
    case FvvcOther:
        break;
    }
    // Two FvvcOther values compare by their QVariant::toString text.
    const int c = QString::compare(a.toString(), b.toString(), cs);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

namespace {

// Two keys of one whole-number type (nearly every range, index and key
// comparison), read in place; false for anything else, which the classed
// comparison decides. Null of any type is left to it too.
bool FvSameWholeType(const QVariant& a, const QVariant& b, qint64* x, qint64* y)
{
    // An int against a qlonglong fails the equal-id test and goes to the classed path, which still
    // compares them exactly.
    return KxBuiltinTypeOf(a) == KxBuiltinTypeOf(b) && KxWholeInPlace(a, x) && KxWholeInPlace(b, y);
}

// Two exact decimals (the money and quantity columns), compared in place
// as the classed comparison compares them; false for anything else.
bool FvBothDecimals(const QVariant& a, const QVariant& b, int* order)
{
    const QMetaType& decimal = FvDecimalType();
    // The type's own descriptor, read in place, answers nearly always.
    const auto isDecimal = [&decimal](const QVariant& v) {
        return v.data_ptr().typeInterface() == decimal.iface() || v.metaType() == decimal;
    };
    // Null decimals are refused so that the classed path orders them as nulls.
    if (!isDecimal(a) || !isDecimal(b) || KxIsNull(a) || KxIsNull(b))
        return false;
    *order = static_cast<const TKxDecimal*>(a.constData())->Compare(*static_cast<const TKxDecimal*>(b.constData()));
    return true;
}

} // namespace

int KxCompareValues(const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs)
{
    qint64 x = 0, y = 0;
    if (FvSameWholeType(a, b, &x, &y))
        return FvCmp(x, y);
    int order = 0;
    if (FvBothDecimals(a, b, &order))
        return order;
    return FvCompareClassed(a, FvClassOf(a), b, FvClassOf(b), cs);
}

// Stricter than a zero from KxCompareValues: true against 1 compares equal there yet differs here
// by class, a double 1.0 differs from an int 1, and text is case sensitive.
bool KxSameValue(const QVariant& a, const QVariant& b)
{
    qint64 x = 0, y = 0;
    if (FvSameWholeType(a, b, &x, &y))
        return x == y;
    int order = 0;
    if (FvBothDecimals(a, b, &order))
        return order == 0;
    const FvValueClass ca = FvClassOf(a);
    if (ca != FvClassOf(b))
        return false;
    if (ca == FvvcNull)
        return true;
    if (ca == FvvcNumber && FvIsFloating(a) != FvIsFloating(b))
        return false;
    return FvCompareClassed(a, ca, b, ca, Qt::CaseSensitive) == 0;
}

// ISO is tried first, then day-first forms with '/', '.' or '-' (separators may differ from each
// other), then bare ddmmyy or ddmmyyyy digits. Example: "310124" gives day 31, month 1 and year
// 24, expanded by FvExpandYear. QDate rejects days such as 31/02.
bool KxParseDate(const QString& text, QDate* out)
{
    const QString t = text.trimmed();
    static const QRegularExpression br(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    int day = 0, month = 0, year = 0;
    QRegularExpressionMatch m = iso.match(t);
    if (m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else {
        m = br.match(t);
        if (!m.hasMatch())
            m = digits.match(t);
        if (!m.hasMatch())
            return false;
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        year = FvExpandYear(m.captured(3).toInt(), m.captured(3).size());
    }
    const QDate d(year, month, day);
    if (!d.isValid())
        return false;
    *out = d;
    return true;
}

bool KxParseTime(const QString& text, QTime* out)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,4}))?)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    int ms = 0;
    if (m.capturedLength(4) > 0)
        ms = (m.captured(4) + QStringLiteral("000")).left(3).toInt();
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
    if (!t.isValid())
        return false;
    *out = t;
    return true;
}

// The first blank, or failing one the first 'T', splits date from time; with neither, the text
// must be a date alone and means midnight.
bool KxParseTimeStamp(const QString& text, TKxTimeStamp* out)
{
    const QString t = text.trimmed();
    int split = t.indexOf(QLatin1Char(' '));
    if (split < 0)
        split = t.indexOf(QLatin1Char('T'));
    QDate date;
    if (split < 0) {
        if (!KxParseDate(t, &date))
            return false;
        *out = TKxTimeStamp(date, 0);
        return true;
    }
    const QString timeText = t.mid(split + 1).trimmed();
    if (!KxParseDate(t.left(split), &date))
        return false;
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,4}))?)?$"));
    const QRegularExpressionMatch m = re.match(timeText);
    if (!m.hasMatch())
        return false;
    const int h = m.captured(1).toInt(), mi = m.captured(2).toInt(), s = m.captured(3).toInt();
    // Checked by hand, since no QTime is built here to reject these.
    if (h > 23 || mi > 59 || s > 59)
        return false;
    // Fraction digits are ten-thousandths, padded then cut to four: ".25" gives 2500, so
    // 10:30:15.25 becomes 37815 * 10000 + 2500 ticks.
    qint64 fraction = 0;
    if (m.capturedLength(4) > 0)
        fraction = (m.captured(4) + QStringLiteral("000")).left(4).toLongLong();
    *out = TKxTimeStamp(date, (qint64(h) * 3600 + mi * 60 + s) * 10000 + fraction);
    return true;
}

// Matched after trimming and upper-casing, so " sim " is true; empty text fails.
bool KxParseBoolean(const QString& text, bool* out)
{
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("S") || t == QLatin1String("SIM") || t == QLatin1String("1")
        || t == QLatin1String("TRUE") || t == QLatin1String("T")) {
        *out = true;
        return true;
    }
    if (t == QLatin1String("N") || t == QStringLiteral("NÃO") || t == QLatin1String("NAO")
        || t == QLatin1String("0") || t == QLatin1String("FALSE") || t == QLatin1String("F")) {
        *out = false;
        return true;
    }
    return false;
}

// Empty text is blank, as is "__/__/____" from an unfilled date mask.
bool KxIsBlankText(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isSpace() && c != QLatin1Char('/') && c != QLatin1Char(':') && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

// Example: units 123456 at scale 2 gives "1.234,56"; units -5 at scale 2 pads to "005" and gives
// "-0,05". At scale 0 no comma is written.
QString KxFormatDecimal(const TKxDecimal& value)
{
    const qint64 units = value.Units();
    const int scale = value.Scale();
    // Digits of the magnitude, kept unsigned so that the smallest qint64 survives.
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    QString digits = QString::number(magnitude);
    if (digits.size() <= scale)
        digits = QString(scale - digits.size() + 1, QLatin1Char('0')) + digits;
    const QString intPart = digits.left(digits.size() - scale);
    QString grouped;
    for (int i = 0; i < intPart.size(); ++i) {
        // A dot goes before each digit that starts a three-digit group counted from the right:
        // "1234567" becomes "1.234.567".
        if (i > 0 && (intPart.size() - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += intPart.at(i);
    }
    QString result = units < 0 ? QStringLiteral("-") + grouped : grouped;
    if (scale > 0)
        result += QLatin1Char(',') + digits.right(scale);
    return result;
}

QTime KxTimeOfTicks(qint64 ticks)
{
    // Ten ticks make a millisecond.
    return QTime::fromMSecsSinceStartOfDay(int(ticks / 10));
}

// Empty when IsValid is false. Example: 378152500 ticks are 37815 seconds, written "10:30:15",
// then ".2500" for the leftover ticks.
QString KxTimeStampText(const TKxTimeStamp& value)
{
    if (!value.IsValid())
        return QString();
    const qint64 ticks = value.Ticks();
    const qint64 seconds = ticks / 10000;
    QString text = value.Date().toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(" %1:%2:%3")
              .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
              .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
              .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (ticks % 10000 != 0)
        text += QStringLiteral(".%1").arg(ticks % 10000, 4, 10, QLatin1Char('0'));
    return text;
}

// Every type listed fits a qint64 exactly, so no value is lost.
bool KxIntegralOf(const QVariant& v, qint64* out)
{
    const void* data = v.constData();
    switch (v.typeId()) {
    case QMetaType::LongLong:
        *out = *static_cast<const qlonglong*>(data);
        return true;
    case QMetaType::Int:
        *out = *static_cast<const int*>(data);
        return true;
    case QMetaType::UInt:
        *out = *static_cast<const uint*>(data);
        return true;
    case QMetaType::Short:
        *out = *static_cast<const short*>(data);
        return true;
    case QMetaType::UShort:
        *out = *static_cast<const ushort*>(data);
        return true;
    default:
        return false;
    }
}

/*
 * Converts, prints, adds and compares the report language's values held in QVariant. Null, a
 * variant holding nullptr, and empty, an invalid variant, are kept apart: null spreads through
 * addition and fails as a number, while empty counts as zero. Every number passes through
 * TKxDecimal by way of GRToDecimal, which GRToDouble and GRToInteger reuse; whole types, floats,
 * bools, dates and texts with a decimal comma all convert there. Printed numbers use a comma as
 * the decimal separator, and dates print as dd/MM/yyyy.
 */
#include "grfunctionvalue.h"

#include "kxexception.h"
#include "kxfieldvalue.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace {

// Largest scale a decimal made from a float keeps: past it the float's own
// digits are noise.
constexpr int kMaxFloatScale = 10;

// GRVarAdd concatenates two of these, and GRVarCompare compares two of these as text rather than
// as numbers.
bool GRIsText(const QVariant& v)
{
    const int type = v.metaType().id();
    return type == QMetaType::QString || type == QMetaType::QChar || type == QMetaType::QByteArray;
}

bool GRIsDate(const QVariant& v)
{
    const int type = v.metaType().id();
    return type == QMetaType::QDate || type == QMetaType::QDateTime;
}

// ULongLong is not in the list, so GRVarAdd treats it as not whole; GRToDecimal handles it
// separately.
bool GRIsWhole(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Strips the zeros a decimal carries past its last significant place.
TKxDecimal GRNormalized(TKxDecimal value)
{
    // Example: units 12500 at scale 4 (1.2500) become 125 at scale 2 (1.25). A zero at scale 4
    // drops to 0 at scale 0.
    qint64 units = value.Units();
    int scale = value.Scale();
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    return TKxDecimal(units, scale);
}

QString GRDecimalText(const TKxDecimal& value)
{
    // Example: 1.50 prints as "1,5".
    QString text = GRNormalized(value).ToString();
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Days are counted from KxDayZero. A date and time adds the part of the day already gone, so 12:00
// adds 0.5.
double GRDaysOf(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDate)
        return double(KxDayZero().daysTo(v.toDate()));
    const QDateTime when = v.toDateTime();
    const double days = double(KxDayZero().daysTo(when.date()));
    return days + double(when.time().msecsSinceStartOfDay()) / 86400000.0;
}

// A text read as a number the way the platform's conversion reads it: optional
// sign, digits with one decimal comma, optional exponent; blanks around.
TKxDecimal GRTextToDecimal(const QString& source)
{
    // Accepts texts such as "12", "12,", ",5" and "-1,5e3". Rejects a dot, or more than one comma.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?(\\d+,?\\d*|,\\d+)([eE][+-]?\\d+)?$"));
    const QString text = source.trimmed();
    if (!pattern.match(text).hasMatch())
        throw EKxError(QStringLiteral("'%1' não é um número válido.").arg(source));
    // An exponent form goes through a double, so GRDecimalOfDouble trims its float digits.
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        bool ok = false;
        const double value = QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        if (!ok)
            throw EKxError(QStringLiteral("'%1' não é um número válido.").arg(source));
        return GRDecimalOfDouble(value);
    }
    TKxDecimal value;
    QString machine = text;
    machine.replace(QLatin1Char(','), QLatin1Char('.'));
    // The pattern allows a trailing comma, as in "12,", so the separator it leaves at the end is
    // dropped before parsing.
    if (machine.endsWith(QLatin1Char('.')))
        machine.chop(1);
    if (!TKxDecimal::TryParse(machine, &value))
        throw EKxError(QStringLiteral("'%1' não é um número válido.").arg(source));
    return value;
}

} // namespace

QVariant GRNull()
{
    return QVariant::fromValue(nullptr);
}

bool GRIsNull(const QVariant& value)
{
    // An invalid variant counts as empty and never as null, so GRIsNull and GRIsEmpty never both
    // hold.
    return value.isValid() && KxIsNull(value);
}

bool GRIsEmpty(const QVariant& value)
{
    return !value.isValid();
}

// Null becomes GRNull and a timestamp becomes a QDateTime. Every other value passes through
// unchanged.
QVariant GRFromOutside(const QVariant& value)
{
    if (KxIsNull(value))
        return GRNull();
    if (value.metaType() == QMetaType::fromType<TKxTimeStamp>())
        return value.value<TKxTimeStamp>().ToDateTime();
    return value;
}

QString GRVarText(const QVariant& value)
{
    if (KxIsNull(value))
        return QString();
    if (GRIsWhole(value))
        return QString::number(value.toLongLong());
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Prints up to 15 significant digits, so 0.1 prints as "0,1".
        return QString::number(value.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        // A date and time at midnight prints as the date alone.
        if (when.time() == QTime(0, 0))
            return when.date().toString(QStringLiteral("dd/MM/yyyy"));
        return when.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<TKxDecimal>())
        return GRDecimalText(value.value<TKxDecimal>());
    if (value.metaType() == QMetaType::fromType<TKxTimeStamp>())
        return GRVarText(value.value<TKxTimeStamp>().ToDateTime());
    return value.toString();
}

TKxDecimal GRReadDecimalLiteral(const QString& text)
{
    // The first "." stands for the decimal comma; whatever separator is left
    // over makes the text no number.
    QString s = text;
    // Example: "3.14" becomes "3,14" and passes. "1.2,3" becomes "1,2,3" and fails. Neither a sign
    // nor an exponent passes the pattern.
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        s[dot] = QLatin1Char(',');
    static const QRegularExpression pattern(QStringLiteral("^(\\d+,?\\d*|,\\d+)$"));
    if (!pattern.match(s).hasMatch())
        throw EKxError(QStringLiteral("'%1' não é um número válido.").arg(text));
    return GRTextToDecimal(s);
}

double GRReadNumberLiteral(const QString& text)
{
    return GRReadDecimalLiteral(text).ToDouble();
}

TKxDecimal GRDecimalOfDouble(double value)
{
    if (!std::isfinite(value))
        throw EKxError(QStringLiteral("Valor numérico inválido."));
    // Tries scales 10, 8, 6, 4, 2 and 0, and keeps the first one that FromDouble accepts. A value
    // too large for ten places falls back to fewer. A failure even at scale 0 rethrows.
    for (int scale = kMaxFloatScale; scale >= 0; scale -= 2) {
        try {
            return GRNormalized(TKxDecimal::FromDouble(value, scale));
        } catch (const EKxError&) {
            if (scale == 0)
                throw;
        }
    }
    return TKxDecimal();
}

TKxDecimal GRToDecimal(const QVariant& value)
{
    // Empty gives zero, while null raises an error.
    if (GRIsEmpty(value))
        return TKxDecimal();
    if (GRIsNull(value))
        throw EKxError(QStringLiteral("Um valor nulo não pode ser usado como número."));
    if (GRIsWhole(value))
        return TKxDecimal::FromInt(value.toLongLong());
    if (value.metaType() == QMetaType::fromType<TKxDecimal>())
        return value.value<TKxDecimal>();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return GRDecimalOfDouble(value.toDouble());
    case QMetaType::Bool:
        return TKxDecimal::FromInt(value.toBool() ? 1 : 0);
    case QMetaType::ULongLong:
        return TKxDecimal::FromInt(qint64(value.toULongLong()));
    default:
        break;
    }
    // A date counts as days, so a date at 06:00 gives its day count plus 0.25.
    if (GRIsDate(value))
        return GRDecimalOfDouble(GRDaysOf(value));
    if (value.metaType() == QMetaType::fromType<TKxTimeStamp>())
        return GRToDecimal(value.value<TKxTimeStamp>().ToDateTime());
    // Any other type goes through its text, so a text that is not a number raises "não é um número
    // válido".
    return GRTextToDecimal(value.toString());
}

double GRToDouble(const QVariant& value)
{
    return GRToDecimal(value).ToDouble();
}

qint64 GRToInteger(const QVariant& value)
{
    // The decimal is rescaled to scale 0, and its units are the integer.
    return GRToDecimal(value).Rescaled(0).Units();
}

QVariant GRCurrency(const TKxDecimal& value)
{
    // Currency is a decimal kept at four places, so 1.5 becomes 1.5000.
    return QVariant::fromValue(value.Rescaled(4));
}

QVariant GRVarAdd(const QVariant& a, const QVariant& b)
{
    // Null wins over empty, so null plus empty gives null. Empty plus any other value returns that
    // value unchanged.
    if (GRIsNull(a) || GRIsNull(b))
        return GRNull();
    if (GRIsEmpty(a))
        return b;
    if (GRIsEmpty(b))
        return a;
    // A text with a number adds as numbers. The text must read as a number, and the result is a
    // float, because isFloat counts text.
    if (GRIsText(a) && GRIsText(b))
        return a.toString() + b.toString();
    // A date moves by the number of days; a fraction gives a date and time.
    if (GRIsDate(a) != GRIsDate(b)) {
        const QVariant& date = GRIsDate(a) ? a : b;
        const TKxDecimal days = GRToDecimal(GRIsDate(a) ? b : a);
        // Example: a date plus 2 gives the date two days on. A date plus 1.5 gives the next day at
        // 12:00. A QDateTime always gives a date and time. Two dates skip this branch and add
        // their day counts as currency.
        const TKxDecimal whole = TKxDecimal(days.Rescaled(0).Units(), 0);
        if (days == whole && date.metaType().id() == QMetaType::QDate)
            return date.toDate().addDays(whole.Units());
        const QDateTime start = date.metaType().id() == QMetaType::QDate ? date.toDate().startOfDay()
                                                                          : date.toDateTime();
        return start.addMSecs(qint64(std::llround(days.ToDouble() * 86400000.0)));
    }
    // Two whole values give a qlonglong, so 2 plus 3 gives 5.
    const bool whole = GRIsWhole(a) && GRIsWhole(b);
    const TKxDecimal sum = GRToDecimal(a) + GRToDecimal(b);
    if (whole)
        return QVariant::fromValue(qlonglong(sum.Units()));
    // A float in the sum gives a float (of the exact sum); otherwise currency.
    const auto isFloat = [](const QVariant& v) {
        return v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float || GRIsText(v);
    };
    // Example: 1 plus the double 0.5 gives the double 1.5. An int plus a decimal gives currency. A
    // bool is not whole, so a bool plus an int gives currency too.
    if (isFloat(a) || isFloat(b))
        return sum.ToDouble();
    return GRCurrency(sum);
}

int GRVarCompare(const QVariant& a, const QVariant& b)
{
    // Null sorts below every other value, and two nulls are equal.
    const bool aNull = KxIsNull(a);
    const bool bNull = KxIsNull(b);
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    // Two texts compare by characters, with case, even when both hold digits, so "10" sorts before
    // "9". A text against a number compares as numbers, and a text that is not a number raises an
    // error.
    if (GRIsText(a) && GRIsText(b)) {
        const int c = a.toString().compare(b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const int c = GRToDecimal(a).Compare(GRToDecimal(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

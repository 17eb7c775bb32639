/*
 * Converts values between the caller's QVariant types and each column's storage type, and reads
 * them back as typed values, all at the data set's current row. Every setter goes through
 * SetValue, which checks the edit state, converts with Convert, lets OnValidate see the pending
 * value, stores it and then fires OnChange. Typed getters first try a fast path on the stored
 * variant and otherwise convert through a probe field of the wanted type. Refusals are EKxError
 * messages that begin with "-", so a nested refusal passes through unchanged while any other
 * conversion error is reworded as a refusal.
 */
#include "kxfield.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfieldvalue.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <limits>

// Stays empty until installed; DisplayText checks it before use and otherwise falls back to the
// fixed formats.
std::function<QString(const TKxField*, const QVariant&, const QString& mask)> TKxField::MaskFormatter;

namespace {

// Text of an optional minus and up to 18 digits, nothing else (a key the
// program wrote as text): the whole number the decimal parse would give.
bool FldPlainWhole(const QString& text, qint64* out)
{
    // Accepts only ASCII digits after one optional minus, with no plus sign or spaces; anything
    // else goes to the decimal parser instead.
    const qsizetype size = text.size();
    qsizetype i = size > 0 && text.front() == QLatin1Char('-') ? 1 : 0;
    // At most 18 digits, so n stays below 10^18 and cannot overflow qint64. Empty text or a lone
    // "-" fails here, before front() is read again.
    if (size - i < 1 || size - i > 18)
        return false;
    qint64 n = 0;
    for (const QChar* c = text.constData() + i; i < size; ++i, ++c) {
        const char16_t u = c->unicode();
        if (u < u'0' || u > u'9')
            return false;
        // Example: "-042" skips the minus, builds 0, 4, 42, and stores -42.
        n = n * 10 + (u - u'0');
    }
    *out = text.front() == QLatin1Char('-') ? -n : n;
    return true;
}

const QMetaType& FldDecimalType()
{
    // Built once on first use and then compared by reference in Convert and the getters.
    static const QMetaType t = QMetaType::fromType<TKxDecimal>();
    return t;
}

const QMetaType& FldTimeStampType()
{
    static const QMetaType t = QMetaType::fromType<TKxTimeStamp>();
    return t;
}

bool FldIsIntegral(int id)
{
    return id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong
        || id == QMetaType::ULongLong || id == QMetaType::Short || id == QMetaType::UShort;
}

bool FldIsFloating(int id)
{
    return id == QMetaType::Double || id == QMetaType::Float;
}

QString FldNumberWhat()
{
    return QStringLiteral("um valor numérico válido");
}

QString FldShortestText(double value)
{
    // Shortest round-trip text, never exponent form because of 'f', with '.' as the decimal point
    // whatever the locale.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// Exact decimal of a double's shortest text, at the scale that text shows.
TKxDecimal FldNaturalDecimal(double value)
{
    const QString text = FldShortestText(value);
    const int dot = text.indexOf(QLatin1Char('.'));
    // Example: 0.1 gives "0.1", so the scale is 1 and the result is exactly 0.1; 3.0 gives "3", so
    // the scale is 0. The scale is capped at 18 places.
    const int scale = dot < 0 ? 0 : qMin<int>(text.size() - dot - 1, 18);
    return TKxDecimal::FromDouble(value, scale);
}

double FldDaysOf(const TKxTimeStamp& ts)
{
    // Ticks are tenths of a millisecond, so a day holds 864000000 of them. Example: two days after
    // day zero at noon (432000000 ticks) gives 2.5.
    return double(KxDayZero().daysTo(ts.Date())) + double(ts.Ticks()) / 864000000.0;
}

TKxTimeStamp FldTimeStampOfDays(double days)
{
    // floor rather than truncation keeps the fraction in [0,1) for negative numbers: -0.25 becomes
    // day -1 at tick 648000000, which is 18:00.
    const double whole = std::floor(days);
    const qint64 ticks = qRound64((days - whole) * 864000000.0);
    // Rounding a fraction just below 1 can reach 864000000, one day too many; the clamp keeps it
    // on the last tick of the same day.
    return TKxTimeStamp(KxDayZero().addDays(qint64(whole)), qMin<qint64>(ticks, 863999999));
}

QString FldMachineText(const QVariant& v)
{
    if (KxIsNull(v))
        return QString();
    const QMetaType t = v.metaType();
    switch (t.id()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        // Fixed text rather than the locale's, so AsString of a boolean is the same on every
        // machine.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return FldShortestText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        break;
    }
    if (t == FldDecimalType())
        return v.value<TKxDecimal>().ToString();
    if (t == FldTimeStampType())
        return KxTimeStampText(v.value<TKxTimeStamp>());
    return v.toString();
}

// The definition of a stand-in field that converts a value for a typed getter.
TKxFieldDef FldProbeDef(const QString& name, TFieldType type)
{
    // Only the name and type are set; Size stays 0, so a probe BCD has scale 0 and a probe string
    // has no size limit.
    TKxFieldDef def;
    def.Name = name;
    def.DataType = type;
    return def;
}

}  // namespace

// DisplayLabel starts as the field name and Required as the definition's flag; the owner may
// change both later.
TKxField::TKxField(TKxClientDataSet* dataSet, const TKxFieldDef& def, int index)
    : DisplayLabel(def.Name), Required(def.Required), m_dataSet(dataSet), m_def(def), m_index(index)
{
}

QString TKxField::OriginTable() const
{
    // The last dot splits the origin, so "S.T.COL" gives table "S.T".
    const int dot = m_def.Origin.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : m_def.Origin.left(dot);
}

QString TKxField::OriginColumn() const
{
    const int dot = m_def.Origin.lastIndexOf(QLatin1Char('.'));
    // With no dot, mid(0) returns the whole Origin as the column.
    return m_def.Origin.mid(dot + 1);
}

bool TKxField::IsNumeric() const
{
    return FieldTypeIsNumeric(m_def.DataType);
}

QString TKxField::Label() const
{
    return DisplayLabel.isEmpty() ? m_def.Name : DisplayLabel;
}

// A value read as another type, with the conversion rules and messages of a
// field of that type under this field's name.
QVariant TKxField::ConvertedAs(const QVariant& value, TFieldType type) const
{
    // The probe has no data set and never reads a row; it only lends Convert its type rules. Size
    // checks are off.
    TKxField probe(nullptr, FldProbeDef(m_def.Name, type), m_index);
    probe.DisplayLabel = Label();
    return probe.Convert(value, false);
}

void TKxField::Refuse(const QString& what, const QVariant& value) const
{
    // The leading "-" makes this a refusal, which the catch blocks in Convert rethrow untouched.
    throw EKxError(QStringLiteral("-'%1' não é %2 para o campo '%3'.")
                       .arg(FldMachineText(value), what, Label()));
}

void TKxField::CheckEditing() const
{
    // A field without a data set counts as inactive, so a probe can never be set.
    const TDataSetState state = m_dataSet ? m_dataSet->State() : dsInactive;
    if (state != dsEdit && state != dsInsert)
        throw EKxError(QStringLiteral("-O registro não está em modo de edição."));
}

QVariant TKxField::Convert(const QVariant& value, bool checkSize) const
{
    // Null comes back null for every type, before any type-specific check.
    if (KxIsNull(value))
        return QVariant();
    const TFieldType type = m_def.DataType;
    const int id = value.metaType().id();
    const bool isText = id == QMetaType::QString;
    const bool isDecimal = value.metaType() == FldDecimalType();
    const bool isTimeStamp = value.metaType() == FldTimeStampType();

    switch (type) {
    case ftUnknown:
        return value;

    case ftString:
    case ftMemo: {
        if (isText) {
            // Text kept as it came (the variant shares it).
            if (checkSize && type == ftString && m_def.Size > 0 &&
                static_cast<const QString*>(value.constData())->size() > m_def.Size) {
                throw EKxError(QStringLiteral("-O valor excede o tamanho do campo '%1' (%2 caracteres).")
                                   .arg(Label())
                                   .arg(m_def.Size));
            }
            return value;
        }
        // Numbers, dates and other values are stored as their machine text, for example a date as
        // "2024-01-31".
        const QString text = FldMachineText(value);
        if (checkSize && type == ftString && m_def.Size > 0 && text.size() > m_def.Size) {
            throw EKxError(QStringLiteral("-O valor excede o tamanho do campo '%1' (%2 caracteres).")
                               .arg(Label())
                               .arg(m_def.Size));
        }
        return text;
    }

    case ftSmallint:
    case ftInteger:
    case ftLargeint: {
        qint64 n = 0;
        // The type the field keeps: nothing to convert or check.
        if ((type == ftLargeint && id == QMetaType::LongLong) || (type == ftInteger && id == QMetaType::Int))
            return value;
        try {
            if (KxIntegralOf(value, &n)) {
                // read in place
            } else if (isText && FldPlainWhole(*static_cast<const QString*>(value.constData()), &n)) {
                // read at once
            } else if (isText) {
                // Whitespace-only text reads as null rather than as a refusal.
                if (value.toString().trimmed().isEmpty())
                    return QVariant();
                TKxDecimal d;
                if (!TKxDecimal::TryParse(value.toString().trimmed(), &d))
                    Refuse(FldNumberWhat(), value);
                // Text with a fraction is refused, not rounded: "12.0" gives 12, while "12.5" is
                // refused as not a whole number.
                if (d.Rescaled(0) != d)
                    Refuse(QStringLiteral("um valor inteiro válido"), value);
                n = d.Rescaled(0).Units();
            } else if (isDecimal) {
                // A decimal is rescaled to scale 0 by TKxDecimal's own rule; unlike text, it is
                // not refused for having a fraction.
                n = value.value<TKxDecimal>().Rescaled(0).Units();
            } else if (FldIsFloating(id)) {
                const double f = value.toDouble();
                // 9.2e18 lies just inside qint64's range of about ±9.22e18, so FromDouble at scale
                // 0 is only given values it can hold.
                if (!std::isfinite(f) || std::fabs(f) >= 9.2e18)
                    Refuse(FldNumberWhat(), value);
                n = TKxDecimal::FromDouble(f, 0).Units();
            } else if (FldIsIntegral(id) || id == QMetaType::Bool) {
                n = value.toLongLong();
            } else {
                Refuse(FldNumberWhat(), value);
            }
        } catch (const EKxError& e) {
            // A refusal raised above already names the value and field; any other EKxError, for
            // example one from TKxDecimal, is reworded as the standard numeric refusal.
            if (e.IsRefusal())
                throw;
            Refuse(FldNumberWhat(), value);
        }
        const qint64 low = type == ftSmallint ? -32768 : type == ftInteger ? std::numeric_limits<int>::min()
                                                                          : std::numeric_limits<qint64>::min();
        const qint64 high = type == ftSmallint ? 32767 : type == ftInteger ? std::numeric_limits<int>::max()
                                                                          : std::numeric_limits<qint64>::max();
        // Example: 40000 into a smallint fails here with the out-of-limits message, not the "not
        // numeric" one.
        if (n < low || n > high) {
            throw EKxError(QStringLiteral("-O valor %1 está fora dos limites do campo '%2'.")
                               .arg(n)
                               .arg(Label()));
        }
        // Smallint and integer are stored as int; largeint as qlonglong.
        if (type == ftLargeint)
            return QVariant::fromValue<qlonglong>(n);
        return QVariant(int(n));
    }

    case ftFloat:
        if (isText) {
            if (value.toString().trimmed().isEmpty())
                return QVariant();
            TKxDecimal d;
            if (!TKxDecimal::TryParse(value.toString().trimmed(), &d))
                Refuse(FldNumberWhat(), value);
            return d.ToDouble();
        }
        if (isDecimal)
            return value.value<TKxDecimal>().ToDouble();
        // Dates and timestamps become days from KxDayZero with the time as a fraction, so they
        // match the day numbers read back by the date cases.
        if (isTimeStamp)
            return FldDaysOf(value.value<TKxTimeStamp>());
        if (id == QMetaType::QDate)
            return double(KxDayZero().daysTo(value.toDate()));
        if (id == QMetaType::QDateTime)
            return FldDaysOf(TKxTimeStamp(value.toDateTime()));
        if (FldIsIntegral(id) || FldIsFloating(id) || id == QMetaType::Bool)
            return value.toDouble();
        // Refuse never returns, so control never falls into the currency case below.
        Refuse(FldNumberWhat(), value);

    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
        // Currency always has four places; BCD takes its places from Size, and a negative Size is
        // clamped to 0.
        const int scale = type == ftCurrency ? 4 : qMax(0, m_def.Size);
        try {
            if (isText) {
                if (value.toString().trimmed().isEmpty())
                    return QVariant();
                TKxDecimal d;
                if (!TKxDecimal::TryParse(value.toString().trimmed(), &d))
                    Refuse(FldNumberWhat(), value);
                return QVariant::fromValue(d.Rescaled(scale));
            }
            if (isDecimal) {
                const TKxDecimal& d = *static_cast<const TKxDecimal*>(value.constData());
                // A decimal already at the field's scale is returned as the same variant, so
                // nothing is rebuilt.
                return d.Scale() == scale && scale <= 18 ? value : QVariant::fromValue(d.Rescaled(scale));
            }
            qint64 whole = 0;
            if (KxIntegralOf(value, &whole))
                return QVariant::fromValue(TKxDecimal(whole, 0).Rescaled(scale));
            if (FldIsFloating(id)) {
                const double f = value.toDouble();
                if (!std::isfinite(f))
                    Refuse(FldNumberWhat(), value);
                return QVariant::fromValue(TKxDecimal::FromDouble(f, scale));
            }
            if (FldIsIntegral(id) || id == QMetaType::Bool)
                return QVariant::fromValue(TKxDecimal(value.toLongLong(), 0).Rescaled(scale));
        } catch (const EKxError& e) {
            if (e.IsRefusal())
                throw;
            Refuse(FldNumberWhat(), value);
        }
        // Reached by types none of the branches handle, such as a date given to a BCD field.
        Refuse(FldNumberWhat(), value);
    }

    case ftDate: {
        if (id == QMetaType::QDate)
            return value.toDate().isValid() ? value : QVariant();
        if (id == QMetaType::QDateTime)
            return value.toDateTime().isValid() ? QVariant(value.toDateTime().date()) : QVariant();
        if (isTimeStamp) {
            const TKxTimeStamp ts = value.value<TKxTimeStamp>();
            return ts.IsValid() ? QVariant(ts.Date()) : QVariant();
        }
        if (isText) {
            if (KxIsBlankText(value.toString()))
                return QVariant();
            QDate d;
            TKxTimeStamp ts;
            // Text is tried as a date first, then as a full timestamp whose time is dropped.
            if (KxParseDate(value.toString(), &d))
                return d;
            if (KxParseTimeStamp(value.toString(), &ts))
                return ts.Date();
        }
        if (FldIsIntegral(id) || FldIsFloating(id))
            return KxDayZero().addDays(qint64(std::floor(value.toDouble())));
        Refuse(QStringLiteral("uma data válida"), value);
    }

    case ftTime: {
        if (id == QMetaType::QTime)
            return value.toTime().isValid() ? value : QVariant();
        if (id == QMetaType::QDateTime)
            return value.toDateTime().isValid() ? QVariant(value.toDateTime().time()) : QVariant();
        if (isTimeStamp) {
            const TKxTimeStamp ts = value.value<TKxTimeStamp>();
            return ts.IsValid() ? QVariant(KxTimeOfTicks(ts.Ticks())) : QVariant();
        }
        if (isText) {
            if (KxIsBlankText(value.toString()))
                return QVariant();
            QTime t;
            TKxTimeStamp ts;
            if (KxParseTime(value.toString(), &t))
                return t;
            if (KxParseTimeStamp(value.toString(), &ts))
                return KxTimeOfTicks(ts.Ticks());
        }
        // Only floating numbers are read here, as a fraction of a day: 0.5 gives the tick at noon.
        // Integers reach the refusal below.
        if (FldIsFloating(id))
            return KxTimeOfTicks(FldTimeStampOfDays(value.toDouble()).Ticks());
        Refuse(QStringLiteral("uma hora válida"), value);
    }

    case ftTimeStamp: {
        if (isTimeStamp) {
            const TKxTimeStamp ts = value.value<TKxTimeStamp>();
            return ts.IsValid() ? value : QVariant();
        }
        if (id == QMetaType::QDateTime) {
            const QDateTime dt = value.toDateTime();
            return dt.isValid() ? QVariant::fromValue(TKxTimeStamp(dt)) : QVariant();
        }
        if (id == QMetaType::QDate) {
            const QDate d = value.toDate();
            // A date alone becomes a timestamp at tick 0, which is midnight.
            return d.isValid() ? QVariant::fromValue(TKxTimeStamp(d, 0)) : QVariant();
        }
        if (isText) {
            if (KxIsBlankText(value.toString()))
                return QVariant();
            TKxTimeStamp ts;
            if (KxParseTimeStamp(value.toString(), &ts))
                return QVariant::fromValue(ts);
        }
        if (FldIsIntegral(id) || FldIsFloating(id))
            return QVariant::fromValue(FldTimeStampOfDays(value.toDouble()));
        Refuse(QStringLiteral("uma data e hora válida"), value);
    }

    case ftBoolean: {
        if (id == QMetaType::Bool)
            return value;
        if (FldIsIntegral(id) || FldIsFloating(id))
            return value.toDouble() != 0;
        if (isDecimal)
            return value.value<TKxDecimal>().Units() != 0;
        if (isText) {
            if (value.toString().trimmed().isEmpty())
                return QVariant();
            bool b = false;
            if (KxParseBoolean(value.toString(), &b))
                return b;
        }
        Refuse(QStringLiteral("um valor lógico válido"), value);
    }

    case ftBlob:
        if (id == QMetaType::QByteArray)
            return value;
        // Text is stored as its UTF-8 bytes; any other value as the UTF-8 bytes of its machine
        // text.
        if (isText)
            return value.toString().toUtf8();
        return FldMachineText(value).toUtf8();
    }
    // Types the switch does not list are kept unchanged.
    return value;
}

QVariant TKxField::Coerce(const QVariant& value) const
{
    // The public path uses the size check, the same rule SetValue applies.
    return Convert(value, true);
}

QVariant TKxField::Value() const
{
    return ValueInPlace();
}

const QVariant& TKxField::ValueInPlace() const
{
    // Returned when there is no data set or no current value, so callers always get a reference
    // they can read.
    static const QVariant null;
    // While OnValidate runs, every getter sees the value being set instead of the stored one.
    if (m_validating)
        return m_pending;
    const QVariant* value = m_dataSet ? m_dataSet->CurrentValueIn(m_index) : nullptr;
    return value ? *value : null;
}

void TKxField::SetValue(const QVariant& value)
{
    CheckEditing();
    // Conversion happens before OnValidate, so the handler only ever sees a value already in the
    // field's type.
    const QVariant v = Convert(value, true);
    if (OnValidate) {
        m_validating = true;
        m_pending = v;
        try {
            OnValidate(this);
        } catch (...) {
            m_validating = false;
            m_pending = QVariant();
            throw;
        }
        m_validating = false;
        m_pending = QVariant();
    }
    // CheckEditing has already thrown when there is no data set, so m_dataSet is not null here.
    m_dataSet->SetCurrentValue(this, v);
    if (OnChange)
        OnChange(this);
}

QVariant TKxField::OldValue() const
{
    return m_dataSet ? m_dataSet->CurrentOldValue(m_index) : QVariant();
}

bool TKxField::IsNull() const
{
    return KxIsNull(ValueInPlace());
}

void TKxField::Clear()
{
    // Null goes through SetValue like any other value, so edit state, OnValidate and OnChange all
    // still apply.
    SetValue(QVariant());
}

QString TKxField::AsString() const
{
    return FldMachineText(ValueInPlace());
}

void TKxField::SetAsString(const QString& v)
{
    SetValue(v);
}

int TKxField::AsInteger() const
{
    const QVariant& v = ValueInPlace();
    if (KxIsNull(v))
        return 0;
    const int id = KxBuiltinTypeOf(v);
    if (id == QMetaType::Int)
        return *static_cast<const int*>(v.constData());
    qint64 n = 0;
    // An integral value outside int's range does not wrap; it falls through to the conversion,
    // whose range check refuses it.
    if (KxIntegralOf(v, &n) && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
        return int(n);
    return ConvertedAs(v, ftInteger).toInt();
}

void TKxField::SetAsInteger(int v)
{
    SetValue(v);
}

qint64 TKxField::AsLargeInt() const
{
    const QVariant& v = ValueInPlace();
    if (KxIsNull(v))
        return 0;
    qint64 n = 0;
    if (KxIntegralOf(v, &n))
        return n;
    return ConvertedAs(v, ftLargeint).toLongLong();
}

void TKxField::SetAsLargeInt(qint64 v)
{
    SetValue(QVariant::fromValue<qlonglong>(v));
}

double TKxField::AsFloat() const
{
    const QVariant& v = ValueInPlace();
    if (KxIsNull(v))
        return 0;
    const int id = KxBuiltinTypeOf(v);
    if (id == QMetaType::Double)
        return *static_cast<const double*>(v.constData());
    if (v.metaType() == FldDecimalType())
        return static_cast<const TKxDecimal*>(v.constData())->ToDouble();
    return ConvertedAs(v, ftFloat).toDouble();
}

void TKxField::SetAsFloat(double v)
{
    SetValue(v);
}

TKxDecimal TKxField::AsBCD() const
{
    const QVariant& v = ValueInPlace();
    if (KxIsNull(v))
        return TKxDecimal(0, m_def.DataType == ftCurrency ? 4 : (m_def.DataType == ftBCD || m_def.DataType == ftFMTBcd) ? m_def.Size : 0);
    if (v.data_ptr().typeInterface() == FldDecimalType().iface() || v.metaType() == FldDecimalType())
        return *static_cast<const TKxDecimal*>(v.constData());
    const int id = KxBuiltinTypeOf(v);
    qint64 n = 0;
    if (KxIntegralOf(v, &n))
        return TKxDecimal(n, 0);
    if (FldIsIntegral(id))
        return TKxDecimal(v.toLongLong(), 0);
    // A double is taken at the scale its shortest text shows, not at the field's scale.
    if (FldIsFloating(id))
        return FldNaturalDecimal(v.toDouble());
    if (id == QMetaType::QString) {
        TKxDecimal d;
        if (TKxDecimal::TryParse(v.toString().trimmed(), &d))
            return d;
    }
    if (id == QMetaType::Bool)
        return TKxDecimal(v.toBool() ? 1 : 0, 0);
    // Unlike the other getters, no probe is used here: text that fails to parse, and any other
    // type, is refused directly.
    Refuse(QStringLiteral("um valor numérico válido"), v);
}

void TKxField::SetAsBCD(const TKxDecimal& v)
{
    SetValue(QVariant::fromValue(v));
}

qint64 TKxField::AsCurrency() const
{
    // Tested separately because AsBCD returns a zero at the field's scale for null, and this
    // returns a plain 0 instead.
    if (IsNull())
        return 0;
    // Example: 12.5 is rescaled to 12.5000, which gives 125000 ten-thousandths.
    return AsBCD().Rescaled(4).Units();
}

void TKxField::SetAsCurrency(qint64 tenThousandths)
{
    // Example: 125000 stores the decimal 12.5000; the field's conversion then rescales it to its
    // own scale.
    SetValue(QVariant::fromValue(TKxDecimal(tenThousandths, 4)));
}

QDate TKxField::AsDate() const
{
    const QVariant& v = ValueInPlace();
    if (KxIsNull(v))
        return QDate();
    if (KxBuiltinTypeOf(v) == QMetaType::QDate)
        return *static_cast<const QDate*>(v.constData());
    return ConvertedAs(v, ftDate).toDate();
}

void TKxField::SetAsDate(const QDate& v)
{
    // An invalid QDate is passed on as null, not as a date to be converted.
    SetValue(v.isValid() ? QVariant(v) : QVariant());
}

QTime TKxField::AsTime() const
{
    const QVariant& v = ValueInPlace();
    if (KxIsNull(v))
        return QTime();
    return ConvertedAs(v, ftTime).toTime();
}

void TKxField::SetAsTime(const QTime& v)
{
    SetValue(v.isValid() ? QVariant(v) : QVariant());
}

QDateTime TKxField::AsDateTime() const
{
    // Goes through the timestamp so that every type ftTimeStamp accepts, and a lone time, can be
    // read as a QDateTime.
    const TKxTimeStamp ts = AsTimeStamp();
    return ts.IsValid() ? ts.ToDateTime() : QDateTime();
}

void TKxField::SetAsDateTime(const QDateTime& v)
{
    SetValue(v.isValid() ? QVariant(v) : QVariant());
}

TKxTimeStamp TKxField::AsTimeStamp() const
{
    const QVariant& v = ValueInPlace();
    if (KxIsNull(v))
        return TKxTimeStamp();
    // The ftTimeStamp conversion has no branch for QTime and would refuse it, so a lone time is
    // handled here.
    if (v.metaType().id() == QMetaType::QTime) {
        // A time alone sits on day zero, as the platform's TDateTime has it.
        const QTime t = v.toTime();
        // Ten ticks per millisecond: 00:00:01 gives 10000 ticks.
        return TKxTimeStamp(KxDayZero(), qint64(t.msecsSinceStartOfDay()) * 10);
    }
    return ConvertedAs(v, ftTimeStamp).value<TKxTimeStamp>();
}

void TKxField::SetAsTimeStamp(const TKxTimeStamp& v)
{
    SetValue(v.IsValid() ? QVariant::fromValue(v) : QVariant());
}

bool TKxField::AsBoolean() const
{
    const QVariant& v = ValueInPlace();
    if (KxIsNull(v))
        return false;
    return ConvertedAs(v, ftBoolean).toBool();
}

void TKxField::SetAsBoolean(bool v)
{
    SetValue(v);
}

QByteArray TKxField::AsBytes() const
{
    const QVariant& v = ValueInPlace();
    if (KxIsNull(v))
        return QByteArray();
    // Bytes are returned as stored; any other value is returned as the UTF-8 bytes of its machine
    // text.
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray();
    return FldMachineText(v).toUtf8();
}

void TKxField::SetAsBytes(const QByteArray& v)
{
    SetValue(v);
}

QString TKxField::DisplayText() const
{
    const QVariant v = Value();
    if (KxIsNull(v))
        return QString();
    // A mask is used only when one is set and a formatter is installed; otherwise the switch below
    // gives the fixed format.
    if (!DisplayFormat.isEmpty() && MaskFormatter)
        return MaskFormatter(this, v, DisplayFormat);
    switch (m_def.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return QString::number(AsLargeInt());
    case ftFloat:
        // Only the decimal point is swapped and no thousands separator is added: 1234.5 shows as
        // "1234,5".
        return FldShortestText(AsFloat()).replace(QLatin1Char('.'), QLatin1Char(','));
    case ftBCD:
    case ftFMTBcd:
        return KxFormatDecimal(AsBCD().Rescaled(qMax(0, m_def.Size)));
    case ftCurrency:
        // Currency shows Size places when Size is set, otherwise 2, even though the value is kept
        // at four places.
        return KxFormatDecimal(AsBCD().Rescaled(m_def.Size > 0 ? m_def.Size : 2));
    case ftDate:
        return AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    case ftTime:
        return AsTime().toString(QStringLiteral("hh:mm:ss"));
    case ftTimeStamp: {
        const TKxTimeStamp ts = AsTimeStamp();
        return ts.Date().toString(QStringLiteral("dd/MM/yyyy ")) + KxTimeOfTicks(ts.Ticks()).toString(QStringLiteral("hh:mm:ss"));
    }
    case ftBoolean:
        return AsBoolean() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case ftBlob:
        // The content is never shown, only this placeholder.
        return QStringLiteral("(BLOB)");
    default:
        return FldMachineText(v);
    }
}

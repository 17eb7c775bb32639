/*
 * Wraps one DSQL statement handle of libfbclient. Prepare allocates the handle once, then prepares
 * the text in the statement's transaction, or in a transaction of its own when that one is not
 * active. It describes the output and input into XSQLDAs and gives each column and parameter its
 * own buffer. SetParam converts each QVariant to the parameter's described type, while blob bytes
 * wait until Execute writes them inside the transaction. Execute opens a cursor for selects or
 * runs the statement, keeping a single output row for Fetch, which turns rows into QVariants that
 * Value and TakeRow hand out. FbReplaceNamedParams and FbIsIdentifier turn :NAME markers into
 * positional ones and check pasted names.
 */
#include "fbstatement.h"

#include "fbdatabase.h"
#include "fbtransaction.h"
#include "kxexception.h"
#include "kxvalues.h"

#include <QRegularExpression>

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace FbStatementDetail {

// Julian day of 17/11/1858, day zero of the server's dates.
constexpr qint64 kFbDayZero = 2400001;
// Time values count ten-thousandths of a second, so a day has 86400 × 10000 = 864,000,000 ticks;
// that total is the first value out of range for a time of day.
constexpr qint64 kTicksPerDay = qint64(86400) * 10000;
// Character set numbers as the low byte of a text column's sub-type holds them; only these three
// get special handling.
constexpr int kCharsetOctets = 1;
constexpr int kCharsetUnicodeFss = 3;
constexpr int kCharsetUtf8 = 4;
// Blob segments move 32 KB at a time, which fits the unsigned short length the segment calls take.
constexpr int kBlobChunk = 32768;

// The descriptor areas come from calloc, so they are released with free rather than delete.
struct TFbSqldaDeleter {
    void operator()(XSQLDA* da) const { std::free(da); }
};
using TFbSqldaPtr = std::unique_ptr<XSQLDA, TFbSqldaDeleter>;

// Allocates room for count variables, at least one, zeroed so every XSQLVAR starts empty; sqln
// records the capacity the server may fill.
TFbSqldaPtr NewSqlda(int count)
{
    const int n = std::max(count, 1);
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    // Allocation failure is reported as std::bad_alloc, as new would report it.
    if (!da)
        throw std::bad_alloc();
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(n);
    return TFbSqldaPtr(da);
}

// Data and null flag of one XSQLVAR; the XSQLVAR points into it.
struct TFbVarBuffer {
    std::vector<char> Data;
    short NullFlag = 0;

    // Sizes the bytes to at least one and points the variable's data and null indicator into this
    // object; the pointers hold only while this object stays in place, since moving it would
    // change NullFlag's address.
    void Attach(XSQLVAR& var, size_t size)
    {
        Data.assign(std::max<size_t>(size, 1), 0);
        var.sqldata = Data.data();
        var.sqlind = &NullFlag;
    }
};

// memcpy reads a value from a byte buffer that may not be aligned for T, without breaking aliasing
// rules; WriteAs does the same for writing.
template <typename T>
T ReadAs(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

template <typename T>
void WriteAs(char* data, T value)
{
    std::memcpy(data, &value, sizeof value);
}

// XSQLVAR names are fixed 32-byte fields: the length is clamped to 0..32 so a bad length cannot
// read past the field, and the padding is trimmed.
QString NameText(const char* text, short length)
{
    return QString::fromUtf8(text, std::clamp<int>(length, 0, 32)).trimmed();
}

// The low bit of sqltype is the nullable flag, masked off the type and kept in Nullable.
// CharLength divides the byte length by the widest character of the set: a UTF8 VARCHAR with
// sqllen 400 gives 100 characters, a UNICODE_FSS one with 300 gives 100, and other sets keep the
// byte length.
TFbColumn DescribeVar(const XSQLVAR& var)
{
    TFbColumn column;
    column.Name = NameText(var.sqlname, var.sqlname_length);
    column.Alias = NameText(var.aliasname, var.aliasname_length);
    column.Relation = NameText(var.relname, var.relname_length);
    column.SqlType = static_cast<short>(var.sqltype & ~1);
    column.SubType = var.sqlsubtype;
    column.Scale = var.sqlscale;
    column.Length = var.sqllen;
    column.CharLength = var.sqllen;
    if (column.SqlType == SQL_TEXT || column.SqlType == SQL_VARYING) {
        const int charset = column.SubType & 0xFF;
        if (charset == kCharsetUtf8)
            column.CharLength = var.sqllen / 4;
        else if (charset == kCharsetUnicodeFss)
            column.CharLength = var.sqllen / 3;
    }
    column.Nullable = (var.sqltype & 1) != 0;
    return column;
}

// Decodes the little-endian integers of an info reply.
qint64 ReadInfoInteger(const char* data, int length)
{
    return isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(data), static_cast<short>(length));
}

// Parameters are numbered for users from 1.
QString ParamLabel(int index)
{
    return QString::number(index + 1);
}

// Renders the value for error messages, cut to 100 characters; a type with no text form shows its
// type name instead.
QString ValueText(const QVariant& value)
{
    QString text = value.toString();
    if (text.isEmpty() && !value.canConvert<QString>())
        text = QString::fromLatin1(value.typeName());
    return text.left(100);
}

[[noreturn]] void ThrowBadParam(int index, const QVariant& value, const char* what)
{
    throw EKxError(QStringLiteral("Valor inválido para o parâmetro %1 (%2): \"%3\".")
                       .arg(ParamLabel(index), QString::fromLatin1(what), ValueText(value)));
}

[[noreturn]] void ThrowOutOfRange(int index, const QString& valueText)
{
    throw EKxError(QStringLiteral("Valor fora da faixa permitida para o parâmetro %1: %2.")
                       .arg(ParamLabel(index), valueText));
}

// An exact type match: TKxDecimal and TKxTimeStamp arrive as custom types, which the typeId
// switches below do not list.
bool IsDecimal(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<TKxDecimal>();
}

bool IsTimeStamp(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<TKxTimeStamp>();
}

// Dates and times typed as text: "dd/mm/yyyy[ hh:mm[:ss]]" or ISO
// "yyyy-mm-dd[ hh:mm[:ss[.ffff]]]" (with a space or "T").
bool ParseTimeText(const QString& text, int offset, qint64* ticks)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,4}))?)?$"));
    // offset lets a caller skip a prefix; the rest is trimmed before matching.
    const auto match = pattern.match(text.mid(offset).trimmed());
    if (!match.hasMatch())
        return false;
    const int hours = match.captured(1).toInt();
    const int minutes = match.captured(2).toInt();
    const int seconds = match.captured(3).toInt();
    const QString fraction = match.captured(4);
    // Parts out of range reject the text rather than roll over, so 24:00 fails.
    if (hours > 23 || minutes > 59 || seconds > 59)
        return false;
    // The fraction is padded to four digits: "14:30:15.5" gives 5000, and the total is (14×3600 +
    // 30×60 + 15) × 10000 + 5000 = 522,155,000 ticks.
    const int ticksOfFraction = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("000")).left(4).toInt();
    *ticks = (qint64(hours) * 3600 + minutes * 60 + seconds) * 10000 + ticksOfFraction;
    return true;
}

bool ParseTimeStampText(const QString& text, TKxTimeStamp* out)
{
    // The Brazilian day/month/year order is tried before ISO; any time part after whitespace goes
    // to ParseTimeText.
    static const QRegularExpression brazilian(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(.*))?$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T\\s]+(.*))?$"));
    const QString trimmed = text.trimmed();
    QDate date;
    QString timeText;
    if (auto m = brazilian.match(trimmed); m.hasMatch()) {
        // An impossible day or month, such as day 31 of a 30-day month, gives an invalid QDate,
        // which is rejected below.
        date = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        timeText = m.captured(4);
    } else if (auto m2 = iso.match(trimmed); m2.hasMatch()) {
        date = QDate(m2.captured(1).toInt(), m2.captured(2).toInt(), m2.captured(3).toInt());
        timeText = m2.captured(4);
    }
    // Also reached when neither pattern matched, since date is then still default-constructed and
    // invalid.
    if (!date.isValid())
        return false;
    qint64 ticks = 0;
    // A time part that is present must parse; a bad one fails the whole text rather than being
    // dropped.
    if (!timeText.trimmed().isEmpty() && !ParseTimeText(timeText, 0, &ticks))
        return false;
    *out = TKxTimeStamp(date, ticks);
    return true;
}

// Accepts a TKxTimeStamp, a QDateTime, a QDate at midnight, or text in the formats above; anything
// else throws with the parameter number.
TKxTimeStamp ToTimeStamp(int index, const QVariant& value)
{
    if (IsTimeStamp(value))
        return value.value<TKxTimeStamp>();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return TKxTimeStamp(value.toDateTime());
    case QMetaType::QDate:
        return TKxTimeStamp(value.toDate(), 0);
    case QMetaType::QString: {
        TKxTimeStamp result;
        if (ParseTimeStampText(value.toString(), &result))
            return result;
        break;
    }
    default:
        break;
    }
    ThrowBadParam(index, value, "data e hora");
}

// Milliseconds times 10 give ticks. Text is tried first as a bare time, then as a date with a
// time, and only the time of day is kept.
qint64 ToTimeTicks(int index, const QVariant& value)
{
    if (IsTimeStamp(value))
        return value.value<TKxTimeStamp>().Ticks();
    switch (value.typeId()) {
    case QMetaType::QTime:
        return qint64(value.toTime().msecsSinceStartOfDay()) * 10;
    case QMetaType::QDateTime:
        return qint64(value.toDateTime().time().msecsSinceStartOfDay()) * 10;
    case QMetaType::QString: {
        qint64 ticks = 0;
        if (ParseTimeText(value.toString(), 0, &ticks))
            return ticks;
        TKxTimeStamp stamp;
        if (ParseTimeStampText(value.toString(), &stamp))
            return stamp.Ticks();
        break;
    }
    default:
        break;
    }
    ThrowBadParam(index, value, "hora");
}

// Null, and the values that stand for nothing in a typed column
// (an invalid date, a blank text for a number or a date).
bool IsNullParam(const QVariant& value, short sqlType)
{
    if (value.isNull())
        return true;
    if (IsTimeStamp(value))
        return !value.value<TKxTimeStamp>().IsValid();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return !value.toDate().isValid();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    // Blank text is null only for non-text columns: bound to a VARCHAR or a blob it is stored as
    // written, while for an INTEGER or DATE it becomes NULL rather than a conversion error.
    case QMetaType::QString:
        return sqlType != SQL_TEXT && sqlType != SQL_VARYING && sqlType != SQL_BLOB &&
               value.toString().trimmed().isEmpty();
    default:
        return false;
    }
}

// Every route ends rescaled to the parameter's decimal places, so Bind can write the integer units
// straight away.
TKxDecimal ToDecimal(int index, const QVariant& value, int scale)
{
    if (IsDecimal(value))
        return value.value<TKxDecimal>().Rescaled(scale);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return TKxDecimal(value.toBool() ? 1 : 0, 0).Rescaled(scale);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return TKxDecimal(value.toLongLong(), 0).Rescaled(scale);
    // Unsigned values above the qint64 maximum are reported out of range rather than wrapped to a
    // negative.
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        if (v > qulonglong(std::numeric_limits<qint64>::max()))
            ThrowOutOfRange(index, value.toString());
        return TKxDecimal(qint64(v), 0).Rescaled(scale);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return TKxDecimal::FromDouble(value.toDouble(), scale);
    case QMetaType::QString: {
        TKxDecimal parsed;
        if (!TKxDecimal::TryParse(value.toString(), &parsed))
            ThrowBadParam(index, value, "número");
        return parsed.Rescaled(scale);
    }
    default:
        break;
    }
    ThrowBadParam(index, value, "número");
}

// Text is parsed through TKxDecimal, so it follows the same number format as the exact columns;
// other types use QVariant's conversion and throw when it fails.
double ToDoubleParam(int index, const QVariant& value)
{
    if (IsDecimal(value))
        return value.value<TKxDecimal>().ToDouble();
    if (value.typeId() == QMetaType::QString) {
        TKxDecimal parsed;
        if (!TKxDecimal::TryParse(value.toString(), &parsed))
            ThrowBadParam(index, value, "número");
        return parsed.ToDouble();
    }
    bool ok = false;
    const double result = value.toDouble(&ok);
    if (!ok)
        ThrowBadParam(index, value, "número");
    return result;
}

// Text accepts 1/0, true/false, t/f and the Portuguese s/sim and n/não/nao, ignoring case; any
// other text throws. Decimals and timestamps are refused outright.
bool ToBoolParam(int index, const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        if (text == u"1" || text == u"true" || text == u"t" || text == u"s" || text == u"sim")
            return true;
        if (text == u"0" || text == u"false" || text == u"f" || text == u"n" || text == u"não" ||
            text == u"nao")
            return false;
        ThrowBadParam(index, value, "lógico");
    }
    if (!value.canConvert<bool>() || IsDecimal(value) || IsTimeStamp(value))
        ThrowBadParam(index, value, "lógico");
    return value.toBool();
}

// Byte arrays pass unchanged, and an OCTETS column takes only bytes or a string. Decimals use
// their own text and doubles their shortest round-trip form, so 0.1 is sent as "0.1".
QByteArray ToTextBytes(int index, const QVariant& value, bool octets)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    if (octets && value.typeId() != QMetaType::QString)
        ThrowBadParam(index, value, "bytes");
    if (IsDecimal(value))
        return value.value<TKxDecimal>().ToString().toUtf8();
    if (value.typeId() == QMetaType::Double)
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (!value.canConvert<QString>())
        ThrowBadParam(index, value, "texto");
    return value.toString().toUtf8();
}

QDate ToDateParam(int index, const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return ToTimeStamp(index, value).Date();
}

// Server dates count days from kFbDayZero, so that day encodes as 0; DecodeDate adds the offset
// back.
ISC_DATE EncodeDate(const QDate& date)
{
    return static_cast<ISC_DATE>(date.toJulianDay() - kFbDayZero);
}

QDate DecodeDate(ISC_DATE days)
{
    return QDate::fromJulianDay(qint64(days) + kFbDayZero);
}


// Holds all the state of one statement. Out and In are the server's descriptor areas, and
// OutBuffers and InBuffers own the bytes their variables point at. Columns and Params keep the
// described shape, so a parameter can be reset after Bind changed its type or length.
struct TStatementCore {
    TStatementCore(TFbDatabase& db, TFbTransaction& tr) : Database(db), Tr(&tr) {}

    TFbDatabase& Database;
    // A pointer, so a statement kept for reuse can be moved to another transaction.
    TFbTransaction* Tr;
    isc_stmt_handle Handle = 0;
    QString Sql;
    bool Prepared = false;
    int StatementType = 0;
    TFbSqldaPtr Out;
    TFbSqldaPtr In;
    std::vector<TFbVarBuffer> OutBuffers;
    std::vector<TFbVarBuffer> InBuffers;
    QVector<TFbColumn> Columns;
    QVector<TFbColumn> Params;
    // Bytes of blob parameters waiting for Execute, one slot per parameter: a blob id is created
    // inside a transaction, so it is not made at binding.
    std::vector<std::optional<QByteArray>> PendingBlobs;
    bool CursorOpen = false;
    // Set when Execute brought back a row from a non-select, for the next Fetch to hand out.
    bool SingletonPending = false;
    QVector<QVariant> Row;
    qint64 RowsAffected = 0;

    bool IsSelect() const
    {
        return StatementType == isc_info_sql_stmt_select || StatementType == isc_info_sql_stmt_select_for_upd;
    }

    void RequirePrepared() const
    {
        if (!Prepared)
            throw EKxError(QStringLiteral("Comando SQL não preparado."));
    }

    // The first describe fills an area of sqln slots. When the statement has more variables (sqld
    // > sqln), the area is reallocated at exactly sqld and described again, so a 20-column select
    // in the first 16-slot area is described twice.
    void Describe(TFbSqldaPtr& da, bool bind, const QString& context)
    {
        if (da->sqld <= da->sqln)
            return;
        da = NewSqlda(da->sqld);
        ISC_STATUS_ARRAY status;
        const ISC_STATUS failed = bind ? isc_dsql_describe_bind(status, &Handle, SQL_DIALECT_V6, da.get())
                                       : isc_dsql_describe(status, &Handle, SQL_DIALECT_V6, da.get());
        if (failed)
            FbRaise(status, context);
    }

    // Decodes the reply as item byte, two-byte length, then value. For record counts the value is
    // itself a list of counters, each with its own length; only inserts, updates and deletes are
    // summed, so the select counter never adds to RowsAffected.
    qint64 Info(char item)
    {
        const char items[] = {item};
        char buffer[128] = {};
        ISC_STATUS_ARRAY status;
        if (isc_dsql_sql_info(status, &Handle, sizeof items, items, sizeof buffer, buffer))
            FbRaise(status, QStringLiteral("Erro ao consultar o comando SQL."));
        // An answer for another item, such as an end or truncation tag, reads as 0.
        if (buffer[0] != item)
            return 0;
        const int length = static_cast<int>(ReadInfoInteger(buffer + 1, 2));
        if (item != isc_info_sql_records)
            return ReadInfoInteger(buffer + 3, length);
        qint64 total = 0;
        const char* p = buffer + 3;
        // The walk stops at the reply's stated length or at the buffer's end, whichever comes
        // first.
        const char* end = std::min(buffer + 3 + length, buffer + sizeof buffer);
        while (p < end && *p != isc_info_end) {
            const char counter = *p++;
            const int size = static_cast<int>(ReadInfoInteger(p, 2));
            p += 2;
            const qint64 count = ReadInfoInteger(p, size);
            p += size;
            if (counter == isc_info_req_insert_count || counter == isc_info_req_update_count ||
                counter == isc_info_req_delete_count)
                total += count;
        }
        return total;
    }

    void SetupOutput()
    {
        Columns.clear();
        // Buffers are rebuilt here and each is attached once; the vector is not resized again, so
        // the pointers into it stay valid until the next Prepare.
        OutBuffers.assign(static_cast<size_t>(Out->sqld), TFbVarBuffer());
        for (int i = 0; i < Out->sqld; ++i) {
            XSQLVAR& var = Out->sqlvar[i];
            Columns << DescribeVar(var);
            const short type = static_cast<short>(var.sqltype & ~1);
            var.sqltype = static_cast<short>(type | 1); // always ask for the null flag
            // VARYING columns get two extra bytes for the length prefix the server writes before
            // the text.
            OutBuffers[i].Attach(var, type == SQL_VARYING ? var.sqllen + 2 : var.sqllen);
        }
    }

    // Every parameter starts bound to NULL, so one never set runs as NULL rather than with stale
    // bytes.
    void SetupInput()
    {
        Params.clear();
        InBuffers.assign(static_cast<size_t>(In->sqld), TFbVarBuffer());
        PendingBlobs.assign(static_cast<size_t>(In->sqld), std::nullopt);
        for (int i = 0; i < In->sqld; ++i)
            Params << DescribeVar(In->sqlvar[i]);
        for (int i = 0; i < In->sqld; ++i)
            BindNull(i);
    }

    // Restores the parameter's described shape, sized for `size` bytes.
    XSQLVAR& ResetParam(int index, size_t size)
    {
        const TFbColumn& param = Params[index];
        XSQLVAR& var = In->sqlvar[index];
        // Bind may have changed the type, length or sub-type (text sent as VARYING, DOUBLE for
        // D_FLOAT), so the described values are written back first.
        var.sqltype = static_cast<short>(param.SqlType | 1);
        var.sqlsubtype = param.SubType;
        var.sqlscale = param.Scale;
        var.sqllen = static_cast<short>(param.Length);
        InBuffers[index].Attach(var, size);
        InBuffers[index].NullFlag = 0;
        PendingBlobs[index].reset();
        return var;
    }

    // Even a null parameter keeps a buffer of its described size, so sqldata never dangles.
    void BindNull(int index)
    {
        const TFbColumn& param = Params[index];
        ResetParam(index, param.SqlType == SQL_VARYING ? param.Length + 2 : param.Length);
        InBuffers[index].NullFlag = -1;
    }

    void Bind(int index, const QVariant& value)
    {
        const TFbColumn& param = Params[index];
        if (IsNullParam(value, param.SqlType)) {
            BindNull(index);
            return;
        }
        switch (param.SqlType) {
        case SQL_TEXT:
        case SQL_VARYING:
        case SQL_NULL: {
            // Text goes as a VARYING of exactly its byte length whatever CHAR or VARCHAR was
            // described; an OCTETS column takes raw bytes, and an untyped (SQL_NULL) parameter is
            // marked UTF8.
            const bool octets = param.SqlType != SQL_NULL && (param.SubType & 0xFF) == kCharsetOctets;
            const QByteArray bytes = ToTextBytes(index, value, octets);
            // The byte length plus the two prefix bytes must fit in a short, so text can be 32,765
            // bytes at most.
            if (bytes.size() > std::numeric_limits<short>::max() - 2)
                ThrowOutOfRange(index, QStringLiteral("texto de %1 bytes").arg(bytes.size()));
            XSQLVAR& var = ResetParam(index, bytes.size() + 2);
            var.sqltype = SQL_VARYING | 1;
            var.sqllen = static_cast<short>(bytes.size());
            if (param.SqlType == SQL_NULL)
                var.sqlsubtype = kCharsetUtf8;
            WriteAs<short>(var.sqldata, static_cast<short>(bytes.size()));
            std::memcpy(var.sqldata + 2, bytes.constData(), bytes.size());
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            // The value is rescaled to the column's places and its integer units written: 12.5 for
            // two places goes as 1250, checked against the SHORT or LONG range.
            const TKxDecimal decimal = ToDecimal(index, value, param.DecimalPlaces());
            const qint64 units = decimal.Units();
            XSQLVAR& var = ResetParam(index, param.Length);
            if (param.SqlType == SQL_SHORT) {
                if (units < std::numeric_limits<short>::min() || units > std::numeric_limits<short>::max())
                    ThrowOutOfRange(index, decimal.ToString());
                WriteAs<short>(var.sqldata, static_cast<short>(units));
            } else if (param.SqlType == SQL_LONG) {
                if (units < std::numeric_limits<ISC_LONG>::min() || units > std::numeric_limits<ISC_LONG>::max())
                    ThrowOutOfRange(index, decimal.ToString());
                WriteAs<ISC_LONG>(var.sqldata, static_cast<ISC_LONG>(units));
            } else {
                WriteAs<ISC_INT64>(var.sqldata, units);
            }
            break;
        }
        case SQL_FLOAT: {
            const double number = ToDoubleParam(index, value);
            // Beyond FLT_MAX the float would be infinite, so such values are out of range; losing
            // precision within range is accepted.
            if (!std::isfinite(number) || std::fabs(number) > FLT_MAX)
                ThrowOutOfRange(index, QString::number(number));
            WriteAs<float>(ResetParam(index, sizeof(float)).sqldata, static_cast<float>(number));
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            const double number = ToDoubleParam(index, value);
            if (!std::isfinite(number))
                ThrowOutOfRange(index, QString::number(number));
            XSQLVAR& var = ResetParam(index, sizeof(double));
            // D_FLOAT parameters are sent as DOUBLE.
            var.sqltype = SQL_DOUBLE | 1;
            var.sqllen = sizeof(double);
            WriteAs<double>(var.sqldata, number);
            break;
        }
        case SQL_BOOLEAN:
            WriteAs<FB_BOOLEAN>(ResetParam(index, sizeof(FB_BOOLEAN)).sqldata,
                                ToBoolParam(index, value) ? FB_TRUE : FB_FALSE);
            break;
        case SQL_TYPE_DATE:
            WriteAs<ISC_DATE>(ResetParam(index, sizeof(ISC_DATE)).sqldata, EncodeDate(ToDateParam(index, value)));
            break;
        case SQL_TYPE_TIME: {
            const qint64 ticks = ToTimeTicks(index, value);
            // A time of day must lie within 0..863,999,999 ticks.
            if (ticks < 0 || ticks >= kTicksPerDay)
                ThrowOutOfRange(index, ValueText(value));
            WriteAs<ISC_TIME>(ResetParam(index, sizeof(ISC_TIME)).sqldata, static_cast<ISC_TIME>(ticks));
            break;
        }
        case SQL_TIMESTAMP: {
            const TKxTimeStamp stamp = ToTimeStamp(index, value);
            // Only the time part is range-checked here; the date goes straight to EncodeDate.
            if (stamp.Ticks() < 0 || stamp.Ticks() >= kTicksPerDay)
                ThrowOutOfRange(index, ValueText(value));
            ISC_TIMESTAMP encoded;
            encoded.timestamp_date = EncodeDate(stamp.Date());
            encoded.timestamp_time = static_cast<ISC_TIME>(stamp.Ticks());
            WriteAs<ISC_TIMESTAMP>(ResetParam(index, sizeof(ISC_TIMESTAMP)).sqldata, encoded);
            break;
        }
        case SQL_BLOB: {
            // A QByteArray goes as is; for a text blob any value goes as its UTF-8 text, and
            // anything else throws. The slot then holds only an ISC_QUAD for the id Execute
            // writes.
            QByteArray bytes;
            if (value.typeId() == QMetaType::QByteArray)
                bytes = value.toByteArray();
            else if (param.SubType == isc_blob_text)
                bytes = ToTextBytes(index, value, false);
            else
                ThrowBadParam(index, value, "blob");
            ResetParam(index, sizeof(ISC_QUAD));
            PendingBlobs[index] = bytes; // written at Execute, inside the transaction
            break;
        }
        default:
            throw EKxError(QStringLiteral("Tipo de parâmetro não suportado (%1) no parâmetro %2.")
                               .arg(param.SqlType)
                               .arg(ParamLabel(index)));
        }
    }

    // Creates a blob in the current transaction and writes it in 32 KB segments: 70,000 bytes go
    // as 32768, 32768 and 4464, and empty bytes make an empty blob. A failing segment cancels the
    // blob before raising. The returned id is what the parameter carries.
    ISC_QUAD WriteBlob(const QByteArray& bytes)
    {
        ISC_STATUS_ARRAY status;
        isc_blob_handle blob = 0;
        ISC_QUAD id{};
        const QString context = QStringLiteral("Erro ao gravar o campo BLOB.");
        if (isc_create_blob2(status, Database.Handle(), Tr->Handle(), &blob, &id, 0, nullptr))
            FbRaise(status, context);
        for (qsizetype offset = 0; offset < bytes.size(); offset += kBlobChunk) {
            const auto length = static_cast<unsigned short>(std::min<qsizetype>(kBlobChunk, bytes.size() - offset));
            if (isc_put_segment(status, &blob, length, bytes.constData() + offset)) {
                ISC_STATUS_ARRAY ignored;
                isc_cancel_blob(ignored, &blob);
                FbRaise(status, context);
            }
        }
        if (isc_close_blob(status, &blob))
            FbRaise(status, context);
        return id;
    }

    // Reads until isc_segstr_eof. isc_segment means the segment was longer than the buffer and its
    // rest follows on the next call, so both it and success append what was read; any other code
    // closes the blob and raises.
    QByteArray ReadBlob(ISC_QUAD id)
    {
        ISC_STATUS_ARRAY status;
        isc_blob_handle blob = 0;
        const QString context = QStringLiteral("Erro ao ler o campo BLOB.");
        if (isc_open_blob2(status, Database.Handle(), Tr->Handle(), &blob, &id, 0, nullptr))
            FbRaise(status, context);
        QByteArray result;
        // One buffer per thread: every row with a text column reads blobs,
        // and a fresh zeroed buffer each time cost more than the reading.
        static thread_local std::vector<char> chunk(kBlobChunk);
        for (;;) {
            unsigned short got = 0;
            const ISC_STATUS rc = isc_get_segment(status, &blob, &got, static_cast<unsigned short>(chunk.size()),
                                                  chunk.data());
            if (rc == 0 || rc == isc_segment) {
                result.append(chunk.data(), got);
                continue;
            }
            if (rc == isc_segstr_eof)
                break;
            ISC_STATUS_ARRAY ignored;
            isc_close_blob(ignored, &blob);
            FbRaise(status, context);
        }
        if (isc_close_blob(status, &blob))
            FbRaise(status, context);
        return result;
    }

    QVariant ColumnValue(int index)
    {
        const XSQLVAR& var = Out->sqlvar[index];
        // The null flag is always requested in SetupOutput, so sqlind is valid for every column.
        if (*var.sqlind < 0)
            return QVariant();
        const char* data = var.sqldata;
        // Read without detaching: a reader may share the column list.
        const TFbColumn& column = std::as_const(Columns)[index];
        switch (column.SqlType) {
        case SQL_TEXT: {
            if ((column.SubType & 0xFF) == kCharsetOctets)
                return QByteArray(data, var.sqllen);
            // CHAR values come padded with spaces to their full byte length and trailing spaces
            // are dropped, so CHAR(10) holding AB reads as "AB"; OCTETS keep every byte.
            int length = var.sqllen;
            while (length > 0 && data[length - 1] == ' ')
                --length;
            return QString::fromUtf8(data, length);
        }
        case SQL_VARYING: {
            // The prefix is clamped to 0..sqllen, so a bad length cannot read past the buffer.
            const short length = std::clamp<short>(ReadAs<short>(data), 0, var.sqllen);
            if ((column.SubType & 0xFF) == kCharsetOctets)
                return QByteArray(data + 2, length);
            return QString::fromUtf8(data + 2, length);
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            const qint64 units = column.SqlType == SQL_SHORT  ? ReadAs<short>(data)
                                 : column.SqlType == SQL_LONG ? ReadAs<ISC_LONG>(data)
                                                              : ReadAs<ISC_INT64>(data);
            // A negative scale makes an exact decimal, so units 1250 with two places read as
            // 12.50. Unscaled INT64 becomes qlonglong, while SHORT and LONG become int.
            if (column.Scale < 0)
                return QVariant::fromValue(TKxDecimal(units, column.DecimalPlaces()));
            if (column.SqlType == SQL_INT64)
                return QVariant(qlonglong(units));
            return QVariant(int(units));
        }
        case SQL_FLOAT: {
            // Through the float's shortest text, so 0.1 reads as 0.1 and not 0.100000001.
            const float number = ReadAs<float>(data);
            char text[32];
            const auto end = std::to_chars(text, text + sizeof text, number).ptr;
            // from_chars gives the double nearest that shortest text.
            double result = number;
            std::from_chars(text, end, result);
            return QVariant(result);
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return QVariant(ReadAs<double>(data));
        case SQL_BOOLEAN:
            return QVariant(ReadAs<FB_BOOLEAN>(data) != FB_FALSE);
        case SQL_TYPE_DATE:
            return QVariant(DecodeDate(ReadAs<ISC_DATE>(data)));
        case SQL_TYPE_TIME:
            // Dividing ticks by 10 drops the last digit to get QTime's milliseconds.
            return QVariant(QTime::fromMSecsSinceStartOfDay(static_cast<int>(ReadAs<ISC_TIME>(data) / 10)));
        case SQL_TIMESTAMP: {
            const auto stamp = ReadAs<ISC_TIMESTAMP>(data);
            // TKxTimeStamp keeps the full tick precision, which a QTime would lose.
            return QVariant::fromValue(TKxTimeStamp(DecodeDate(stamp.timestamp_date), stamp.timestamp_time));
        }
        case SQL_BLOB: {
            const QByteArray bytes = ReadBlob(ReadAs<ISC_QUAD>(data));
            // Text blobs decode as UTF-8; every other sub-type stays bytes.
            if (column.SubType == isc_blob_text)
                return QVariant(QString::fromUtf8(bytes));
            return QVariant(bytes);
        }
        case SQL_NULL:
            return QVariant();
        default:
            throw EKxError(QStringLiteral("Tipo de coluna não suportado (%1) na coluna %2.")
                               .arg(column.SqlType)
                               .arg(column.Alias));
        }
    }

    // Every column is converted at once, blobs included, which are read through the current
    // transaction.
    void ReadRow()
    {
        Row.resize(Columns.size());
        for (int i = 0; i < Columns.size(); ++i)
            Row[i] = ColumnValue(i);
    }

    // Also drops a pending single row. CursorOpen is cleared before the server call, so a failed
    // close is not tried again.
    void CloseCursor()
    {
        SingletonPending = false;
        if (!CursorOpen)
            return;
        CursorOpen = false;
        ISC_STATUS_ARRAY status;
        // Ending the transaction closes the cursor on the server already.
        if (isc_dsql_free_statement(status, &Handle, DSQL_close) && Tr->IsActive())
            FbRaise(status, QStringLiteral("Erro ao fechar o cursor."));
    }
};

} // namespace FbStatementDetail


// Scaled integers of any width map to ftBCD and text blobs to ftMemo; any type not listed is
// ftUnknown.
TFieldType TFbColumn::FieldType() const
{
    switch (SqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
        return ftString;
    case SQL_SHORT:
        return Scale < 0 ? ftBCD : ftSmallint;
    case SQL_LONG:
        return Scale < 0 ? ftBCD : ftInteger;
    case SQL_INT64:
        return Scale < 0 ? ftBCD : ftLargeint;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ftFloat;
    case SQL_BOOLEAN:
        return ftBoolean;
    case SQL_TYPE_DATE:
        return ftDate;
    case SQL_TYPE_TIME:
        return ftTime;
    case SQL_TIMESTAMP:
        return ftTimeStamp;
    case SQL_BLOB:
        return SubType == isc_blob_text ? ftMemo : ftBlob;
    default:
        return ftUnknown;
    }
}

// Impl adds nothing to TStatementCore; it lets the header name the core as an opaque pointer.
struct TFbStatement::Impl : FbStatementDetail::TStatementCore {
    using TStatementCore::TStatementCore;
};

TFbStatement::TFbStatement(TFbDatabase& database, TFbTransaction& transaction)
    : d(std::make_unique<Impl>(database, transaction))
{
}

// DSQL_drop releases the server handle; errors are ignored in a destructor.
TFbStatement::~TFbStatement()
{
    if (d->Handle) {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &d->Handle, DSQL_drop);
    }
}

// May run again on the same object: the cursor is closed and the old shape discarded, while the
// handle is allocated only once.
void TFbStatement::Prepare(const QString& sql)
{
    d->CloseCursor();
    d->Prepared = false;
    d->Sql = sql;
    d->Row.clear();
    d->RowsAffected = 0;
    if (!d->Database.IsAttached())
        throw EKxError(QStringLiteral("Banco de dados não conectado."));
    const QString context = QStringLiteral("Erro ao preparar o comando SQL.");
    ISC_STATUS_ARRAY status;
    if (!d->Handle && isc_dsql_allocate_statement(status, d->Database.Handle(), &d->Handle))
        FbRaise(status, context);

    // 16 slots fit most statements; Describe grows the area when more are needed.
    d->Out = FbStatementDetail::NewSqlda(16);
    const QByteArray text = sql.toUtf8();
    // The server reads the metadata inside a transaction; a statement may be
    // prepared before its own transaction starts.
    std::optional<TFbTransaction> metadata;
    if (!d->Tr->IsActive()) {
        metadata.emplace(d->Database);
        metadata->Start(true);
    }
    TFbTransaction& transaction = metadata ? *metadata : *d->Tr;
    if (isc_dsql_prepare(status, transaction.Handle(), &d->Handle, 0, text.constData(), SQL_DIALECT_V6,
                         d->Out.get()))
        FbRaise(status, context);
    // On a failed prepare, the exception leaves the optional to destroy its transaction.
    if (metadata)
        metadata->Commit();
    d->Describe(d->Out, false, context);

    d->In = FbStatementDetail::NewSqlda(16);
    // Input is described on its own, after the output area has its final size.
    if (isc_dsql_describe_bind(status, &d->Handle, SQL_DIALECT_V6, d->In.get()))
        FbRaise(status, context);
    d->Describe(d->In, true, context);

    // The statement type chooses Execute's path and whether the statement may be kept for reuse.
    d->StatementType = static_cast<int>(d->Info(isc_info_sql_stmt_type));
    d->SetupOutput();
    d->SetupInput();
    d->Prepared = true;
}

bool TFbStatement::IsPrepared() const
{
    return d->Prepared;
}

const QString& TFbStatement::Sql() const
{
    return d->Sql;
}

int TFbStatement::ParamCount() const
{
    return d->Params.size();
}

const QVector<TFbColumn>& TFbStatement::Params() const
{
    return d->Params;
}

// Zero-based; binding replaces what was bound before, a pending blob included.
void TFbStatement::SetParam(int index, const QVariant& value)
{
    d->RequirePrepared();
    if (index < 0 || index >= d->Params.size())
        throw EKxError(QStringLiteral("Parâmetro %1 inexistente.").arg(index + 1));
    d->Bind(index, value);
}

void TFbStatement::ClearParams()
{
    for (int i = 0; i < d->Params.size(); ++i)
        d->BindNull(i);
}

// A cursor belongs to the transaction it was opened in, so moving to another transaction closes
// it; the same transaction keeps it open.
void TFbStatement::SetTransaction(TFbTransaction& transaction)
{
    if (d->Tr == &transaction)
        return;
    d->CloseCursor();
    d->Tr = &transaction;
}

// Only selects, DML and procedure calls may be kept prepared; every other type, DDL included, is
// not.
bool TFbStatement::IsReusable() const
{
    switch (d->StatementType) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update:
    case isc_info_sql_stmt_delete:
    case isc_info_sql_stmt_exec_procedure:
        return true;
    default:
        return false;
    }
}

// Bindings survive between executions, so the same values run again unless they are changed.
void TFbStatement::Execute()
{
    d->RequirePrepared();
    d->CloseCursor();
    d->Row.clear();
    d->RowsAffected = 0;
    if (!d->Tr->IsActive())
        throw EKxError(QStringLiteral("Nenhuma transação ativa."));
    // Blob ids are created now, inside the active transaction, and written into the parameters'
    // buffers; since the pending bytes stay, each Execute writes a new blob.
    for (size_t i = 0; i < d->PendingBlobs.size(); ++i) {
        if (d->PendingBlobs[i])
            FbStatementDetail::WriteAs<ISC_QUAD>(d->In->sqlvar[i].sqldata, d->WriteBlob(*d->PendingBlobs[i]));
    }

    // Kept statements may stand on what this one changes; they are prepared again.
    if (d->StatementType == isc_info_sql_stmt_ddl)
        d->Database.ClearStatements();
    const QString context = QStringLiteral("Erro ao executar o comando SQL.");
    // A statement without parameters passes no input area.
    XSQLDA* in = d->In->sqld > 0 ? d->In.get() : nullptr;
    ISC_STATUS_ARRAY status;
    // A select only opens the cursor; rows come from Fetch, and RowsAffected stays 0.
    if (d->IsSelect()) {
        if (isc_dsql_execute(status, d->Tr->Handle(), &d->Handle, SQL_DIALECT_V6, in))
            FbRaise(status, context);
        d->CursorOpen = true;
        return;
    }
    // A non-select with output columns gets its single row back at once, left for the next Fetch.
    if (d->Out->sqld > 0) {
        if (isc_dsql_execute2(status, d->Tr->Handle(), &d->Handle, SQL_DIALECT_V6, in, d->Out.get()))
            FbRaise(status, context);
        d->SingletonPending = true;
    } else if (isc_dsql_execute(status, d->Tr->Handle(), &d->Handle, SQL_DIALECT_V6, in)) {
        FbRaise(status, context);
    }
    // Sums the inserts, updates and deletes; the count is 0 for statements with none.
    d->RowsAffected = d->Info(isc_info_sql_records);
}

// A single row is returned once; the next call returns false, since no cursor is open.
bool TFbStatement::Fetch()
{
    if (d->SingletonPending) {
        d->SingletonPending = false;
        d->ReadRow();
        return true;
    }
    if (!d->CursorOpen)
        return false;
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = isc_dsql_fetch(status, &d->Handle, SQL_DIALECT_V6, d->Out.get());
    // 100 is the SQL code for no more rows: the cursor is closed and the row cleared.
    if (rc == 100) {
        d->CloseCursor();
        d->Row.clear();
        return false;
    }
    if (rc)
        FbRaise(status, QStringLiteral("Erro ao ler o resultado do comando SQL."));
    d->ReadRow();
    return true;
}

// Hands the row over by swap without copying it; Value then returns null until the next Fetch.
void TFbStatement::TakeRow(QVector<QVariant>& row)
{
    d->Row.resize(d->Columns.size());
    row.swap(d->Row);
    d->Row.clear();
}

// A column out of range, or no row at all, gives a null QVariant.
QVariant TFbStatement::Value(int column) const
{
    return d->Row.value(column);
}

void TFbStatement::CloseCursor()
{
    d->CloseCursor();
}

const QVector<TFbColumn>& TFbStatement::Columns() const
{
    return d->Columns;
}

// Matches on the alias, ignoring case; gives -1 when none matches.
int TFbStatement::ColumnIndex(const QString& alias) const
{
    for (int i = 0; i < d->Columns.size(); ++i) {
        if (d->Columns[i].Alias.compare(alias, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qint64 TFbStatement::RowsAffected() const
{
    return d->RowsAffected;
}

bool TFbStatement::IsSelect() const
{
    return d->IsSelect();
}

namespace FbStatementDetail {

// Only ASCII letters count, unlike QChar::isLetter, so accented letters fail the strict check.
bool IsAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool IsIdentifierChar(QChar c)
{
    return IsAsciiLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
           c == QLatin1Char('$');
}

} // namespace FbStatementDetail


// Replaces each :NAME outside quotes and comments with ? and collects the names upper-cased, in
// order of use: "a = :Cod AND b = :cod" gives "a = ? AND b = ?" with names COD, COD. names may be
// null when only the text is wanted.
QString FbReplaceNamedParams(const QString& sql, QStringList* names)
{
    // Names may hold any letter here; FbIsIdentifier is the strict check for pasting.
    auto isNameChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    if (names)
        names->clear();
    QString result;
    result.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUpTo = [&](qsizetype end) {
        result += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        // Quoted literals and identifiers are copied whole, so a colon inside them stays; an
        // unclosed quote copies to the end.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote closes and reopens at once, so it needs no case of its own.
            const qsizetype close = sql.indexOf(c, i + 1);
            copyUpTo(close < 0 ? n : close + 1);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // A line comment is copied up to the newline, which is then copied as ordinary text.
            const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i + 2);
            copyUpTo(eol < 0 ? n : eol);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUpTo(close < 0 ? n : close + 2);
        } else if (c == QLatin1Char(':') && next == QLatin1Char(':')) {
            // A double colon is copied as it stands and never read as a parameter.
            copyUpTo(i + 2);
        } else if (c == QLatin1Char(':') && next.isLetter()) {
            // The name must start with a letter, so ":1" or ": x" stay in the text.
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql[end]))
                ++end;
            if (names)
                *names << sql.mid(i + 1, end - i - 1).toUpper();
            result += QLatin1Char('?');
            i = end;
        } else {
            result += c;
            ++i;
        }
    }
    return result;
}

bool FbIsIdentifier(const QString& name)
{
    using FbStatementDetail::IsAsciiLetter;
    using FbStatementDetail::IsIdentifierChar;
    // An empty name is false, and so are "1A" and "CÓD".
    if (name.isEmpty() || !(IsAsciiLetter(name[0]) || name[0] == QLatin1Char('_')))
        return false;
    for (QChar c : name) {
        if (!IsIdentifierChar(c))
            return false;
    }
    return true;
}

/*
 * Hosts the report-function language. Source text runs as a TGRFunction, and a call by name goes
 * to the function library first, then to the built-ins below, then to OnRequestExternalFunction.
 * The program keeps the state that every function of a run shares: public variables, a call stack
 * whose top is the running function, a table of open data sets addressed by integer slot handles,
 * a statement count and the debugger's stepping state. Every statement a function sends to the
 * database goes through a read-only data set opened in a transaction of its own.
 */
#include "grprogram.h"

#include "grfunction.h"
#include "grfunctionsource.h"
#include "grfunctionvalue.h"
#include "grfunctionvar.h"

#include "fbstatement.h"
#include "fbtransaction.h"
#include "grobjectstack.h"
#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxrounding.h"

#include <QDateTime>

#include <cmath>

// Debugger() calls this at most once, the first time a stop needs a window, and keeps what it
// makes.
std::function<std::unique_ptr<TGRFunctionDebugger>(TGRProgram* program)> TGRProgram::DebuggerFactory;

namespace {

// Opens its statement in a read-only transaction of its own, so the server
// refuses whatever write the statement holds, even while the connection has a
// transaction open.
class TGRReadOnlyDataSet final : public TKxDataSet {
public:
    QString ClassName() const override { return QStringLiteral("TGRReadOnlyDataSet"); }

protected:
    // For a non-empty statement the base open is replaced: named parameters become positional and
    // are bound in the order FbReplaceNamedParams listed their names, and the rows are loaded from
    // a statement run inside a transaction started here rather than the connection's.
    void InternalOpen() override
    {
        if (CommandText().trimmed().isEmpty()) {
            TKxDataSet::InternalOpen();
            return;
        }
        // A data set without a connection of its own falls back to the default one.
        TKxConnection* connection = Connection() ? Connection() : GetDefaultConnection();
        QStringList names;
        const QString sql = FbReplaceNamedParams(CommandText(), &names);
        TFbDatabase& database = connection->Database();
        TFbTransaction transaction(database);
        // The true argument asks for a read-only transaction. A write then fails on the server
        // with isc_read_only_trans, which is turned below into a message for the report author;
        // any other database error passes on unchanged.
        transaction.Start(true);
        try {
            TFbStatement statement(database, transaction);
            statement.Prepare(sql);
            for (int i = 0; i < names.size(); ++i)
                statement.SetParam(i, ParamByName(names.at(i)));
            statement.Execute();
            LoadResult(statement);
        } catch (const EKxDatabaseError& e) {
            if (e.HasGdsCode(isc_read_only_trans))
                throw EKxError(QStringLiteral("As funções de relatório só podem ler dados: o banco recusou o comando.\n%1")
                                   .arg(e.ServerMessage()));
            throw;
        }
        // The commit comes only after the result is loaded, since an exception leaves the block
        // before it.
        transaction.Commit();
    }
};

const char* const kMonths[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                               "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
const char* const kShortMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
const char* const kLongMonths[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                   "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
// Qt numbers the days from Monday 1 to Sunday 7, so dayOfWeek()%7 maps Sunday to index 0 and
// Monday to 1.
const char* const kShortDays[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const kLongDays[] = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                 "quinta-feira", "sexta-feira",   "sábado"};

// A missing argument reads as an invalid QVariant, so a built-in called with fewer arguments than
// it uses gets an empty value instead of an index error.
QVariant GRArg(const QVariantList& args, int index)
{
    return index < args.size() ? args.at(index) : QVariant();
}

QString GRArgText(const QVariantList& args, int index)
{
    return GRVarText(GRArg(args, index));
}

QDateTime GRToDateTime(const QVariant& value)
{
    // Dates and date-times pass as they are. A string must parse as a timestamp or the call
    // throws, a null throws, and any other value is read as a number of days.
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QString: {
        TKxTimeStamp stamp;
        if (KxParseTimeStamp(value.toString().trimmed(), &stamp))
            return stamp.ToDateTime();
        throw EKxError(QStringLiteral("'%1' não é uma data válida.").arg(value.toString()));
    }
    default:
        break;
    }
    if (KxIsNull(value))
        throw EKxError(QStringLiteral("Um valor nulo não pode ser usado como data."));
    // A number of days since 30/12/1899, as dates are counted.
    const double days = GRToDouble(value);
    // The whole part counts days and the fraction gives the time of day: 1.5 is one day after day
    // zero at 12:00 (0.5 × 86400000 ms), and -0.25 floors to -1 and lands at 18:00 of the day
    // before.
    const qint64 whole = qint64(std::floor(days));
    return KxDayZero().addDays(whole).startOfDay().addMSecs(qint64(std::llround((days - double(whole)) * 86400000.0)));
}

QDate GRTextToDate(const QString& text)
{
    QDate date;
    if (!KxParseDate(text.trimmed(), &date))
        throw EKxError(QStringLiteral("'%1' não é uma data válida.").arg(text));
    return date;
}

QString GRPadded(int value, int width)
{
    // Zero-pads to at least width digits, so GRPadded(7, 2) is "07"; a wider value is not cut.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The platform's date-format codes: d dd ddd dddd ddddd, m mm mmm mmmm (minutes
// right after an hour), yy yyyy, h hh, n nn, s ss, z zzz, t tt, am/pm, a/p,
// "/" and ":", texts in quotes; Portuguese names.
QString GRFormatDateTime(const QString& format, const QDateTime& when)
{
    const QDate date = when.date();
    const QTime time = when.time();
    QString out;
    bool afterHour = false;
    // The twelve-hour clock applies to every h code when the format holds am/pm or a/p anywhere,
    // in any case; 13:05 then prints its hour as 01, and midnight as 12.
    bool twelveHours = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
        || format.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    int i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();
        // A quoted run is copied without its quotes; an unclosed quote copies the rest of the
        // format and ends the loop.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int close = format.indexOf(c, i + 1);
            const int end = close < 0 ? format.size() : close;
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        // A code is a run of the same letter in any case, so "DD" and "dd" both give the two-digit
        // day, and the length of the run picks the form.
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == lower)
            ++run;
        const int hour = twelveHours ? (time.hour() % 12 == 0 ? 12 : time.hour() % 12) : time.hour();
        switch (lower.unicode()) {
        case 'd':
            if (run == 1 || run == 2)
                out += GRPadded(date.day(), run);
            else if (run == 3)
                out += QString::fromUtf8(kShortDays[date.dayOfWeek() % 7]);
            else if (run == 4)
                out += QString::fromUtf8(kLongDays[date.dayOfWeek() % 7]);
            else
                out += date.toString(QStringLiteral("dd/MM/yyyy"));
            // Only h sets afterHour and the other codes clear it, while separators and plain text
            // (the default case) leave it alone, so the mm in "hh:mm" still prints minutes.
            afterHour = false;
            break;
        case 'm':
            // A month code of one or two letters right after an hour prints minutes instead; three
            // or more letters always print the month name.
            if (afterHour && run <= 2)
                out += GRPadded(time.minute(), run);
            else if (run <= 2)
                out += GRPadded(date.month(), run);
            else if (run == 3)
                out += QString::fromUtf8(kShortMonths[date.month() - 1]);
            else
                out += QString::fromUtf8(kLongMonths[date.month() - 1]);
            afterHour = false;
            break;
        case 'y':
            // One or two y's give the year modulo 100 padded to two digits; three or more give
            // four digits.
            out += run <= 2 ? GRPadded(date.year() % 100, 2) : GRPadded(date.year(), 4);
            afterHour = false;
            break;
        case 'h':
            out += GRPadded(hour, qMin(run, 2));
            afterHour = true;
            break;
        case 'n':
            out += GRPadded(time.minute(), qMin(run, 2));
            afterHour = false;
            break;
        case 's':
            out += GRPadded(time.second(), qMin(run, 2));
            afterHour = false;
            break;
        case 'z':
            // One or two z's give the milliseconds unpadded, and three or more pad them to three
            // digits.
            out += run >= 3 ? GRPadded(time.msec(), 3) : QString::number(time.msec());
            afterHour = false;
            break;
        case 't':
            out += run >= 2 ? time.toString(QStringLiteral("hh:mm:ss")) : time.toString(QStringLiteral("hh:mm"));
            afterHour = false;
            break;
        case 'c':
            // c prints the whole date-time as GRVarText renders it.
            out += GRVarText(when);
            afterHour = false;
            break;
        default:
            // Any other character, ":" and "/" included, is copied as many times as it repeats.
            out += QString(run, c);
            break;
        }
        i += run;
    }
    return out;
}

// The text under an edit mask whose value holds no literals: the mask's input
// places take the text's characters in order, its literals are inserted,
// missing characters are blanks.
QString GRFormatMaskText(const QString& mask, const QString& text)
{
    // Only the part before the first ";" is read. For example, "000.000.000-00" with "12345678901"
    // gives "123.456.789-01"; text characters past the last input place are dropped.
    const QString body = mask.section(QLatin1Char(';'), 0, 0);
    QString out;
    int next = 0;
    // ">" and "<" switch the case of the input characters that follow, until the other sign or
    // "<>" turns it off.
    int caseMode = 0;  // 1 upper, -1 lower
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        switch (c.unicode()) {
        case '!':
            break;
        case '>':
            caseMode = 1;
            break;
        case '<':
            if (i + 1 < body.size() && body.at(i + 1) == QLatin1Char('>')) {
                caseMode = 0;
                ++i;
            } else {
                caseMode = -1;
            }
            break;
        // A backslash writes the next mask character as a literal, even one that would otherwise
        // be an input place.
        case '\\':
            if (i + 1 < body.size())
                out += body.at(++i);
            break;
        case 'L':
        case 'l':
        case 'A':
        case 'a':
        case 'C':
        case 'c':
        case '0':
        case '9':
        case '#': {
            // Each input place takes the next text character whatever its kind, since the mask's
            // letter or digit class is not checked.
            QChar ch = next < text.size() ? text.at(next++) : QLatin1Char(' ');
            if (caseMode > 0)
                ch = ch.toUpper();
            else if (caseMode < 0)
                ch = ch.toLower();
            out += ch;
            break;
        }
        case '_':
            // An underscore in the mask writes a blank.
            out += QLatin1Char(' ');
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

qint64 GRTextToInteger(const QString& text)
{
    bool ok = false;
    // Whitespace around the number is ignored; anything else that is not a valid 64-bit integer
    // throws, quoting the original text.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(text));
    return value;
}

} // namespace

std::unique_ptr<TKxDataSet> GRNewReadOnlyDataSet(const QString& sql)
{
    // The data set is returned unopened on the default connection, and opening it runs the
    // statement read-only as described above.
    auto dataSet = std::make_unique<TGRReadOnlyDataSet>();
    dataSet->SetConnection(GetDefaultConnection());
    dataSet->SetCommandText(sql);
    return dataSet;
}

TGRProgram::TGRProgram(QObject* owner)
    : QObject(owner)
    , m_publicVars(std::make_unique<TGRFunctionVarList>())
    , m_callStack(std::make_unique<TGRObjectStack>())
{
}

TGRProgram::~TGRProgram() = default;

TGRFunction* TGRProgram::CurrentFunction() const
{
    // The top of the call stack, taken as a function; data-set slots record it as their owner, and
    // the debugger stops in it.
    return static_cast<TGRFunction*>(m_callStack->Peek());
}

void TGRProgram::RunSource(const QString& source, const QVariantList& params, QVariant& result)
{
    // Source run this way takes the same path as a library function, wrapped in an unnamed
    // TGRFunctionSource.
    TGRFunctionSource wrapper;
    wrapper.Code = source;
    RunFunctionSource(wrapper, params, result);
}

bool TGRProgram::RunLibraryFunction(const QString& name, const QVariantList& params, QVariant& result)
{
    // Returns false when there is no library, when the name is blank or when the library has no
    // such function, so that CallFunction falls back to the built-ins.
    if (!m_library || name.trimmed().isEmpty())
        return false;
    TGRFunctionSource* source = m_library->FindByName(name);
    if (!source)
        return false;
    RunFunctionSource(*source, params, result);
    return true;
}

void TGRProgram::RunFunctionSource(const TGRFunctionSource& source, const QVariantList& params, QVariant& result)
{
    TGRFunction function(this);
    // Lines are split on "\n" and a trailing "\r" is dropped, so sources with Windows line ends
    // give the same lines.
    function.Lines = source.Code.split(QLatin1Char('\n'));
    for (QString& line : function.Lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    for (const QVariant& param : params)
        function.Arguments()->Add(param);
    function.Run();
    result = function.Result();
    // Statement counts add up over every function this program runs.
    m_passCount += function.StatementCount();
}

void TGRProgram::CallFunction(const QString& name, const QVariantList& params, QVariant& result)
{
    // A library function with the same name hides the built-in.
    if (!RunLibraryFunction(name, params, result))
        CallBuiltIn(name, params, result);
}

void TGRProgram::CallBuiltIn(const QString& name, const QVariantList& params, QVariant& result)
{
    // Built-in names are matched trimmed and in upper case. The result starts invalid, so a branch
    // that sets nothing, such as __SETPUBLICVAR, returns an empty value.
    const QString n = name.trimmed().toUpper();
    const QVariantList& a = params;
    result = QVariant();
    if (n == QLatin1String("__SQL_STRING")) {
        // Every quote is doubled and the text wrapped in quotes, so O'Brien becomes 'O''Brien'.
        result = QLatin1Char('\'') + GRArgText(a, 0).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    } else if (n == QLatin1String("__SQL_DATE")) {
        const QVariant v = GRArg(a, 0);
        // A string goes through date parsing and anything else through GRToDateTime; the date is
        // written month first, as MM/dd/yyyy in quotes.
        const QDate date = v.metaType().id() == QMetaType::QString ? GRTextToDate(v.toString()) : GRToDateTime(v).date();
        result = QLatin1Char('\'') + date.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
    } else if (n == QLatin1String("__FORMATDATETIME")) {
        result = GRFormatDateTime(GRArgText(a, 0), GRToDateTime(GRArg(a, 1)));
    } else if (n == QLatin1String("__EXECUTESQL")) {
        std::unique_ptr<TKxDataSet> query = GRNewReadOnlyDataSet(GRArgText(a, 0));
        query->Open();
        // Only the first field of the first row is returned; an empty result leaves the value
        // invalid.
        if (!query->IsEmpty() && query->FieldCount() > 0) {
            query->First();
            result = GRFromOutside(query->Fields(0)->Value());
        }
    } else if (n == QLatin1String("__FORMATFLOAT")) {
        result = FormatByMask(GRArgText(a, 0), GRToDouble(GRArg(a, 1)));
    } else if (n == QLatin1String("__STR")) {
        result = QString::number(GRToInteger(GRArg(a, 0)));
    } else if (n == QLatin1String("__NOW")) {
        result = QDateTime::currentDateTime();
    } else if (n == QLatin1String("__SETPUBLICVAR")) {
        m_publicVars->SetValue(GRArgText(a, 0), GRArg(a, 1));
    } else if (n == QLatin1String("__GETPUBLICVAR")) {
        TGRFunctionVar* var = m_publicVars->Find(GRArgText(a, 0));
        // An unknown public variable reads as the language's null, not as an error.
        result = var ? var->Value : GRNull();
    } else if (n == QLatin1String("__FMTMASKTEXT")) {
        // GRFormatMaskText reads only up to the first ";", so the appended ";0; " tail never
        // affects the output.
        result = GRFormatMaskText(GRArgText(a, 0) + QStringLiteral(";0; "), GRArgText(a, 1));
    } else if (n == QLatin1String("__STRREPL")) {
        QString text = GRArgText(a, 0);
        const QString old = GRArgText(a, 1);
        // Every occurrence is replaced regardless of case, and an empty search text leaves the
        // text unchanged.
        if (!old.isEmpty())
            text.replace(old, GRArgText(a, 2), Qt::CaseInsensitive);
        result = text;
    } else if (n == QLatin1String("__STRTODATE")) {
        result = GRTextToDate(GRArgText(a, 0));
    } else if (n == QLatin1String("__CHR")) {
        const qint64 code = GRTextToInteger(GRArgText(a, 0));
        // The code must lie in 0..255 and is decoded as a single Windows-1252 byte.
        if (code < 0 || code > 255)
            throw EKxError(QStringLiteral("Código de caractere inválido: %1").arg(code));
        const char byte = char(code);
        result = KxCp1252Decode(&byte, 1);
    } else if (n == QLatin1String("__DSEVENT")) {
        result = DataSetEvent(a);
    } else if (n == QLatin1String("__INT")) {
        result = QVariant::fromValue(qlonglong(GRTextToInteger(GRArgText(a, 0))));
    } else if (n == QLatin1String("__FLOAT")) {
        result = GRToDouble(GRArgText(a, 0));
    } else if (n == QLatin1String("__MONTHSTR")) {
        const qint64 month = GRToInteger(GRArg(a, 0));
        if (month < 1 || month > 12)
            throw EKxError(QStringLiteral("Mês inválido: %1").arg(GRArgText(a, 0)));
        result = QString::fromUtf8(kMonths[month - 1]);
    } else if (n == QLatin1String("__COPY")) {
        const QString text = GRArgText(a, 0);
        // Start is 1-based and at least 1, and count is at least 0: ("ABCDE", 2, 3) gives "BCD",
        // and a start past the end gives an empty text.
        const qint64 start = qMax<qint64>(1, GRToInteger(GRArg(a, 1)));
        const qint64 count = qMax<qint64>(0, GRToInteger(GRArg(a, 2)));
        result = start > text.size() ? QString() : text.mid(int(start - 1), int(qMin<qint64>(count, text.size())));
    } else if (n == QLatin1String("__UPPER")) {
        result = GRArgText(a, 0).toUpper();
    } else if (n == QLatin1String("__LOWER")) {
        result = GRArgText(a, 0).toLower();
    } else if (n == QLatin1String("__ABS")) {
        result = GRToDecimal(GRArg(a, 0)).Abs().ToDouble();
    } else if (n == QLatin1String("__STRLEN")) {
        result = int(GRArgText(a, 0).size());
    } else if (n == QLatin1String("__ROUNDBYMASK")) {
        // Half away from zero on the exact value, to as many places as the
        // mask has characters after its first ".".
        const QString mask = GRArgText(a, 0);
        const int dot = mask.indexOf(QLatin1Char('.'));
        const int places = dot < 0 ? 0 : int(mask.size() - dot - 1);
        const TKxDecimal value = GRToDecimal(GRArg(a, 1));
        // Rounding happens only when the value has more decimal places than the mask: with "0.00",
        // 1.005 becomes 1.01, while 1.5 stays 1.5 rather than gaining a place.
        result = GRCurrency(places < value.Scale() ? value.Rescaled(places) : value);
    } else if (OnRequestExternalFunction) {
        // The handler gets the original, untrimmed name and sets the result itself.
        OnRequestExternalFunction(name, params, result);
    } else {
        // An unknown name with no handler gives the language's null.
        result = GRNull();
    }
}

TKxDataSet* TGRProgram::SlotDataSet(const QVariant& handle)
{
    // A handle is a slot index; one that is out of range or points to a closed slot throws,
    // quoting the handle as the script gave it.
    const qint64 index = GRToInteger(handle);
    if (index < 0 || index >= qint64(m_dataSets.size()) || !m_dataSets.at(index).DataSet)
        throw EKxError(QStringLiteral("Nenhum conjunto de dados aberto com o número %1.").arg(GRVarText(handle)));
    return m_dataSets.at(index).DataSet.get();
}

QVariant TGRProgram::DataSetEvent(const QVariantList& a)
{
    // Operation 0 opens a data set and 1 closes one; 2 and 3 move to the first and next row; 4
    // reads a field; 5 and 6 give end-of-data and the row count; 7 sets a field; 8 and 9 edit and
    // post; 10 and 11 read and set the row number. Argument 1 is the slot handle, 2 the SQL or
    // field name, and 3 the value or row number.
    const qint64 operation = GRToInteger(GRArg(a, 0));
    if (operation == 0) {
        std::unique_ptr<TKxDataSet> dataSet = GRNewReadOnlyDataSet(GRArgText(a, 2));
        // The data set is opened before a slot is taken, so a failing statement leaves the slot
        // table as it was.
        dataSet->Open();
        int slot = 0;
        // The first free slot is reused, so handles stay small and a closed handle may come back
        // from a later open.
        while (slot < int(m_dataSets.size()) && m_dataSets.at(slot).DataSet)
            ++slot;
        if (slot == int(m_dataSets.size()))
            m_dataSets.emplace_back();
        m_dataSets[slot].Owner = CurrentFunction();
        m_dataSets[slot].DataSet = std::move(dataSet);
        return slot;
    }
    // Unknown operations return an empty value without looking at the handle.
    if (operation < 1 || operation > 11)
        return QVariant();
    // Every operation from 1 to 11 checks the handle first, so closing a slot that is already
    // closed throws.
    TKxDataSet* dataSet = SlotDataSet(GRArg(a, 1));
    switch (operation) {
    case 1: {
        TDataSetSlot& slot = m_dataSets[int(GRToInteger(GRArg(a, 1)))];
        slot.DataSet.reset();
        slot.Owner = nullptr;
        break;
    }
    case 2:
        dataSet->First();
        break;
    case 3:
        dataSet->Next();
        break;
    case 4:
        return GRFromOutside(dataSet->FieldByName(GRArgText(a, 2))->Value());
    case 5:
        return dataSet->Eof();
    case 6:
        return dataSet->RecordCount();
    case 7: {
        // The edit stays in memory: nothing here writes to the database.
        const QVariant value = GRArg(a, 3);
        // The language's null is written as a database null.
        dataSet->FieldByName(GRArgText(a, 2))->SetValue(GRIsNull(value) ? QVariant() : value);
        break;
    }
    case 8:
        dataSet->Edit();
        break;
    case 9:
        dataSet->Post();
        break;
    case 10:
        return dataSet->RecNo();
    case 11:
        dataSet->SetRecNo(int(GRToInteger(GRArg(a, 3))));
        break;
    default:
        break;
    }
    return QVariant();
}

int TGRProgram::OpenDataSetCount() const
{
    int count = 0;
    // Closed slots stay in the table as empty entries and are not counted.
    for (const TDataSetSlot& slot : m_dataSets)
        count += slot.DataSet ? 1 : 0;
    return count;
}

void TGRProgram::SetDebug(bool value)
{
    // Any change of the flag clears the stepping state first.
    if (value != m_debug)
        ResetDebug();
    m_debug = value;
}

void TGRProgram::ResetDebug()
{
    m_debug = false;
    m_lastKey = 0;
    m_steppingFunction = nullptr;
}

void TGRProgram::FunctionEnded(TGRFunction* function)
{
    // Once the function being stepped ends, F8 no longer compares against it.
    if (m_steppingFunction == function)
        m_steppingFunction = nullptr;
}

TGRFunctionDebugger* TGRProgram::Debugger()
{
    // Made at most once per program; null while no factory is installed.
    if (!m_debugger && DebuggerFactory)
        m_debugger = DebuggerFactory(this);
    return m_debugger.get();
}

bool TGRProgram::DebugStep(int lineIndex)
{
    // True means go on and false ends the run; with debugging off every statement runs.
    if (!m_debug)
        return true;
    TGRFunction* top = CurrentFunction();
    // After F8, statements of any function other than the one stopped in run without a stop, so
    // the calls it makes run straight through.
    if (m_lastKey == Qt::Key_F8 && top != m_steppingFunction)
        return true;
    if (m_lastKey == Qt::Key_F9) {
        if (m_debugger)
            m_debugger->HideDebugger();
        ResetDebug();
        return true;
    }
    // A pending error is taken once and cleared, so the debugger shows it at this stop only.
    const QString error = std::exchange(m_pendingError, QString());
    // A debugger is only made while a function is running.
    TGRFunctionDebugger* debugger = top ? Debugger() : nullptr;
    if (!debugger) {
        // Nobody to ask: debugging goes off, and an error ends the run.
        ResetDebug();
        return error.isEmpty();
    }
    m_steppingFunction = top;
    m_lastKey = debugger->Stop(*this, *top, lineIndex + 1, error);
    if (m_lastKey == Qt::Key_F2) {
        debugger->CloseDebugger();
        // F2 closes the window and ends the run.
        return false;
    }
    if (m_lastKey == Qt::Key_F9) {
        // Go: the window leaves at once rather than at the next statement,
        // which may never come.
        debugger->HideDebugger();
        ResetDebug();
    }
    return true;
}

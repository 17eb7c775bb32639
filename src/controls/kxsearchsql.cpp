/*
 * Builds the search form's SQL through text transformations. A statement is flattened to one
 * upper-case line and its select list is read. A parameterised condition is made for each column
 * type, then spliced in at the [[EXP]] marker, or as WHERE/AND ahead of a GROUP BY or ORDER BY
 * tail. First-n, descending-order and structure variants are derived from the result. Conditions
 * come back as TKxSqlCondition, the SQL text plus the (name, value) pairs the caller binds;
 * advanced-filter rows round-trip through a comma text, and KxAdvancedCondition rebuilds their SQL
 * from the column list rather than from the stored strings.
 */
#include "kxsearchsql.h"

#include "fbstatement.h"
#include "kxdateutils.h"
#include "kxexception.h"
#include "kxvalues.h"

#include <QRegularExpression>

namespace kxsearchsql {

// The marker a statement may carry where the filter condition belongs; KxApplyFilter replaces or
// removes every occurrence, matching without regard to case.
const QString kExp = QStringLiteral("[[EXP]]");

// Position of `what` in `text` without regard to case, from `from`.
int Find(const QString& text, const QString& what, int from = 0)
{
    // Answers -1 when absent, which every caller tests with < 0 or >= 0.
    return text.indexOf(what, from, Qt::CaseInsensitive);
}

int FindLast(const QString& text, const QString& what)
{
    // Searching from -1 starts at the end, so callers get the last occurrence: the alias's " AS "
    // and the outer ORDER BY.
    return text.lastIndexOf(what, -1, Qt::CaseInsensitive);
}

// Collapsing whitespace lets keyword searches such as " GROUP BY " match however the statement was
// broken across lines; literals are upper-cased too. The loop is needed because one pass is not
// enough: three spaces become one space plus the leftover, i.e. two, and only the next pass gives
// one.
QString OneLine(const QString& sql)
{
    QString s = sql.toUpper();
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    while (s.contains(QStringLiteral("  ")))
        s.replace(QStringLiteral("  "), QStringLiteral(" "));
    return s;
}

// Cuts a trailing " AND", " OR" or " WHERE" (after trimming).
QString CutTrailingJoiner(QString s)
{
    // Only the first matching word is cut, once: "A=1 AND B=2 AND" becomes "A=1 AND B=2". The
    // leading blank keeps a name such as "COLOR" from losing its "OR".
    s = s.trimmed();
    for (const char* word : {" AND", " OR", " WHERE"}) {
        const QString w = QString::fromLatin1(word);
        if (s.endsWith(w, Qt::CaseInsensitive)) {
            s.chop(w.size());
            return s.trimmed();
        }
    }
    return s;
}

// Drops every double quote and everything up to the first dot, so "\"C\".\"NOME\"" becomes NOME.
QString StripName(QString name)
{
    name = name.trimmed();
    name.remove(QLatin1Char('"'));
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = name.mid(dot + 1);
    return name.trimmed();
}

// Splits at commas outside parentheses and quotes.
QStringList SplitSelectList(const QString& list)
{
    // A single quote toggles the quoted state, so a doubled quote inside a literal leaves it
    // unchanged. Example: "A, COALESCE(B,0), 'x,y'" gives three items. A comma still splits when
    // an unmatched ")" drives the depth below zero.
    QStringList items;
    int depth = 0;
    bool quote = false;
    QString current;
    for (QChar c : list) {
        if (c == QLatin1Char('\''))
            quote = !quote;
        if (!quote) {
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            else if (c == QLatin1Char(',') && depth <= 0) {
                items << current;
                current.clear();
                continue;
            }
        }
        current += c;
    }
    items << current;
    return items;
}

// Splits a comma text: cells in double quotes may hold blanks, commas and doubled quotes.
QStringList SplitCommaText(const QString& line)
{
    // Looping while i <= n gives an empty line one empty cell. After a quoted cell's closing
    // quote, anything up to the next comma is skipped. Example: a,"b ""c""", gives a, then b "c",
    // then an empty cell for the trailing comma.
    QStringList cells;
    int i = 0;
    const int n = line.size();
    while (i <= n) {
        QString cell;
        if (i < n && line[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        cell += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += line[i++];
            }
            while (i < n && line[i] != QLatin1Char(','))
                ++i;
        } else {
            while (i < n && line[i] != QLatin1Char(','))
                cell += line[i++];
        }
        cells << cell;
        ++i;  // the comma
        if (i == n) {  // a trailing comma: one more empty cell
            cells << QString();
            break;
        }
    }
    return cells;
}

// The counterpart of SplitCommaText: an empty cell is written as "" so it still counts as a cell,
// and quoting is added only when a blank, comma or quote would break the split; x"y becomes
// "x""y".
QString QuoteCell(const QString& cell)
{
    if (cell.isEmpty())
        return QStringLiteral("\"\"");
    bool needs = false;
    for (QChar c : cell) {
        if (c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char('"')) {
            needs = true;
            break;
        }
    }
    if (!needs)
        return cell;
    QString q = cell;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A number text for binding: the normalised text as an exact decimal, or an integer.
QVariant NumberValue(const QString& normalised)
{
    // A text TKxDecimal cannot parse binds as TKxDecimal(0, 0) instead of an empty variant.
    TKxDecimal d;
    if (!TKxDecimal::TryParse(normalised, &d))
        return QVariant::fromValue(TKxDecimal(0, 0));
    return QVariant::fromValue(d);
}

bool IsWholeNumber(const QString& normalised)
{
    // Expects at most one dot, as KxNormaliseNumber leaves: "12.00" and "12." are whole, "12.5" is
    // not.
    const int dot = normalised.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return true;
    for (int i = dot + 1; i < normalised.size(); ++i)
        if (normalised[i] != QLatin1Char('0'))
            return false;
    return true;
}

// Every value other than ncLess and ncGreater, ncEquals included, gives "=".
QString CompareOp(TKxNumCompare compare)
{
    switch (compare) {
    case ncLess:
        return QStringLiteral("<");
    case ncGreater:
        return QStringLiteral(">");
    default:
        return QStringLiteral("=");
    }
}

// A text compared as text, never truncated to the column's own length.
QString TextParam(const QString& name)
{
    return QStringLiteral("CAST(:%1 AS VARCHAR(1000))").arg(name);
}

// A number parameter: whole numbers compare as they are (an index still
// serves); fractions as double, so that an integer column is not rounded.
QString NumberParam(const QString& name, const QString& normalised, QVariant* value)
{
    // Example: "0012.00" is rescaled to 0 decimals and binds the integer 12 against ":KXP1";
    // "012.5" binds the decimal 12.5 inside CAST(:KXP1 AS DOUBLE PRECISION).
    if (IsWholeNumber(normalised)) {
        TKxDecimal d;
        TKxDecimal::TryParse(normalised, &d);
        *value = QVariant::fromValue(qlonglong(d.Rescaled(0).Units()));
        return QLatin1Char(':') + name;
    }
    *value = NumberValue(normalised);
    return QStringLiteral("CAST(:%1 AS DOUBLE PRECISION)").arg(name);
}

// Built once; the captions follow the numeric list of KxAdvancedOperators in the same order.
const QStringList& OperatorCaptionsNumeric()
{
    static const QStringList list{QStringLiteral("Igual a"),      QStringLiteral("Maior que"),
                                  QStringLiteral("Menor que"),    QStringLiteral("Diferente de"),
                                  QStringLiteral("Maior ou igual a"), QStringLiteral("Menor ou igual a")};
    return list;
}

}  // namespace kxsearchsql

using namespace kxsearchsql;

// --- parameters

void TKxSearchParams::Parse(const QString& sql)
{
    // m_items is replaced only at the end, so FindParam still sees the previous list and an old
    // parameter keeps its type and value. A name repeated in the statement, in any case, is kept
    // once at its first place; a new one gets an upper-case name, ftUnknown and an empty value.
    QStringList names;
    FbReplaceNamedParams(sql, &names);
    QVector<TKxSearchParam> items;
    for (const QString& name : std::as_const(names)) {
        bool seen = false;
        for (const TKxSearchParam& p : std::as_const(items))
            seen = seen || p.Name.compare(name, Qt::CaseInsensitive) == 0;
        if (seen)
            continue;
        TKxSearchParam* old = FindParam(name);
        items << (old ? *old : TKxSearchParam{name.toUpper(), ftUnknown, QVariant()});
    }
    m_items = items;
}

TKxSearchParam* TKxSearchParams::FindParam(const QString& name)
{
    // The requested name is trimmed but stored names are not. The pointer returned points into
    // m_items and no longer holds after Parse or Clear replaces the vector.
    for (TKxSearchParam& p : m_items)
        if (p.Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

TKxSearchParam& TKxSearchParams::ParamByName(const QString& name)
{
    // The error text carries the name as asked, before trimming.
    if (TKxSearchParam* p = FindParam(name))
        return *p;
    throw EKxError(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
}

// --- types

bool KxSearchableType(TFieldType type)
{
    // String, whole and decimal numbers, date and timestamp; any type not listed here answers
    // false and is not offered.
    switch (type) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftBCD:
    case ftCurrency:
    case ftDate:
    case ftTimeStamp:
    case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

// The searchable types minus string, date and timestamp.
bool KxNumericSearchType(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftBCD:
    case ftCurrency:
    case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

bool KxDateSearchType(TFieldType type)
{
    // Timestamps search as dates: the conditions cast the column to DATE so the time of day is
    // ignored.
    return type == ftDate || type == ftTimeStamp;
}

// --- select list

QVector<TKxSqlColumn> KxSelectColumns(const QString& sql)
{
    // Because OneLine upper-cases the text, expressions and names come back upper case. Only the
    // first "SELECT " and the first "DISTINCT " are removed.
    QString s = OneLine(sql);
    int at = Find(s, QStringLiteral("SELECT "));
    if (at >= 0)
        s.remove(at, 7);
    at = Find(s, QStringLiteral("DISTINCT "));
    if (at >= 0)
        s.remove(at, 9);
    // The first FROM outside parentheses ends the list.
    int depth = 0;
    int end = -1;
    // FROM must stand at depth 0 as a whole word, so a subquery's FROM, "XFROM" or "FROMDATE" does
    // not end the list.
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('('))
            ++depth;
        else if (s[i] == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && s.mid(i, 4) == QLatin1String("FROM") &&
                 (i == 0 || !s[i - 1].isLetterOrNumber()) &&
                 (i + 4 >= s.size() || !(s[i + 4].isLetterOrNumber() || s[i + 4] == QLatin1Char('_')))) {
            end = i;
            break;
        }
    }
    if (end >= 0)
        s = s.left(end);
    QVector<TKxSqlColumn> result;
    for (QString item : SplitSelectList(s)) {
        item = item.trimmed();
        if (item.isEmpty())
            continue;
        // The last " AS " gives the alias, so "CAST(X AS INTEGER) AS VALOR" yields expression
        // CAST(X AS INTEGER) and name VALOR. Without an alias both hold the same text, e.g.
        // C.NOME.
        const int as = FindLast(item, QStringLiteral(" AS "));
        if (as >= 0)
            result.append({item.left(as).trimmed(), item.mid(as + 4).trimmed()});
        else
            result.append({item, item});
    }
    return result;
}

QString KxColumnExpression(const QVector<TKxSqlColumn>& columns, const QString& fieldName)
{
    // The first match wins. For example, the item named C.NOME matches field "nome" and answers
    // C.NOME.
    const QString wanted = fieldName.trimmed();
    for (const TKxSqlColumn& c : columns)
        if (StripName(c.Name).compare(wanted, Qt::CaseInsensitive) == 0)
            return c.Expression;
    return wanted.toUpper();
}

QVector<TKxValueCaption> KxParseValueCaptions(const QStringList& lines)
{
    // Lines without two semicolons are skipped, and a caption may itself contain ";". Values and
    // captions pair by position, extras on either side dropped: "STATUS;A,I;Ativo,Inativo,X" gives
    // two triples. Captions keep their case.
    QVector<TKxValueCaption> result;
    for (const QString& line : lines) {
        const int first = line.indexOf(QLatin1Char(';'));
        if (first < 0)
            continue;
        const int second = line.indexOf(QLatin1Char(';'), first + 1);
        if (second < 0)
            continue;
        const QString column = line.left(first).trimmed().toUpper();
        const QStringList values = line.mid(first + 1, second - first - 1).split(QLatin1Char(','));
        const QStringList captions = line.mid(second + 1).split(QLatin1Char(','));
        for (int i = 0; i < values.size() && i < captions.size(); ++i)
            result.append({column, values[i].trimmed().toUpper(), captions[i].trimmed()});
    }
    return result;
}

QString KxNormaliseVisibleColumns(const QString& visibleColumns)
{
    // Only spaces are removed. The trailing comma makes each name end with a comma, which
    // KxColumnVisible's whole-name test relies on.
    QString v = visibleColumns;
    v.remove(QLatin1Char(' '));
    if (v.isEmpty())
        return v;
    return v.toUpper() + QLatin1Char(',');
}

bool KxColumnVisible(const QString& visibleColumns, const QString& columnName)
{
    // The PK_/FK_ test comes first, so such a column stays hidden even when listed. Example: list
    // "nome, codigo" becomes ",NOME,CODIGO," and contains ",NOME,".
    const QString name = columnName.trimmed().toUpper();
    if (name.startsWith(QLatin1String("PK_")) || name.startsWith(QLatin1String("FK_")))
        return false;
    const QString list = KxNormaliseVisibleColumns(visibleColumns);
    if (list.isEmpty())
        return true;
    // Whole names only: "NOME," must not match inside "SOBRENOME,".
    return (QLatin1Char(',') + list).contains(QLatin1Char(',') + name + QLatin1Char(','));
}

QString KxNormaliseNumber(const QString& text)
{
    // The leading '0' keeps a digit in front, so ",5" becomes "0.5". Only the first comma turns
    // into a dot, only the last dot survives, and signs and any other characters are dropped.
    // "2.345,67" becomes "02.345.67", then "02345.67"; "-5" becomes "05"; "abc" becomes "0".
    QString v = QLatin1Char('0') + text;
    v.remove(QLatin1Char(' '));
    const int comma = v.indexOf(QLatin1Char(','));
    if (comma >= 0)
        v[comma] = QLatin1Char('.');
    const int last = v.lastIndexOf(QLatin1Char('.'));
    QString result;
    for (int i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c.isDigit() && c.unicode() < 128)
            result += c;
        else if (c == QLatin1Char('.') && i == last)
            result += c;
    }
    return result;
}

QDate KxParseSearchDate(const QString& text)
{
    // The whole text must match: day and month of one or two digits, year of two or four. A day or
    // month out of range gives an invalid QDate, which every caller here tests. A two-digit year
    // gets the pivot's century added, then 100 more if it falls below the pivot, so it lands
    // within the hundred years starting at the pivot.
    const QString t = text.trimmed();
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch())
        return QDate();
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        // The program's window: two-digit years read within 70 years back.
        const int current = QDate::currentDate().year();
        const int pivot = current - 70;
        year += (pivot / 100) * 100;
        if (year < pivot)
            year += 100;
    }
    return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
}

// --- conditions

TKxSqlCondition KxSimpleCondition(const TKxSearchColumn& column, const QString& value,
                                  TKxStrCompare strCompare, TKxNumCompare numCompare,
                                  const QString& paramName, bool* invalidDate)
{
    // An empty Expression falls back to the upper-cased name. Each branch adds exactly one
    // parameter, named paramName.
    TKxSqlCondition result;
    if (invalidDate)
        *invalidDate = false;
    QString e = column.Expression.isEmpty() ? column.Name.toUpper() : column.Expression;
    if (KxNumericSearchType(column.DataType)) {
        QVariant bound;
        // Non-numeric text still yields a condition: "abc" normalises to "0" and compares the
        // column with 0.
        const QString rhs = NumberParam(paramName, KxNormaliseNumber(value), &bound);
        result.Sql = e + CompareOp(numCompare) + rhs;
        result.Params.append({paramName, bound});
    } else if (KxDateSearchType(column.DataType)) {
        // A date that does not parse still yields SQL with the placeholder date bound, so the
        // caller must test *invalidDate.
        QDate date = KxParseSearchDate(value);
        if (!date.isValid()) {
            if (invalidDate)
                *invalidDate = true;
            date = QDate(100, 1, 1);
        }
        e = QStringLiteral("Cast(") + e + QStringLiteral(" as date)");
        result.Sql = e + CompareOp(numCompare) + QStringLiteral("CAST(:%1 AS DATE)").arg(paramName);
        result.Params.append({paramName, date});
    } else {
        const QString v = value.toUpper();
        // A column named STATUS always compares for equality, whatever strCompare says. Both sides
        // are upper-cased, so matching ignores case.
        const bool status = column.Name.trimmed().compare(QLatin1String("STATUS"), Qt::CaseInsensitive) == 0;
        QString pattern;
        if (status || strCompare == scEquals) {
            result.Sql = QStringLiteral("UPPER(") + e + QStringLiteral(") = ") + TextParam(paramName);
            pattern = v;
        } else if (strCompare == scStartsWith && TKxConnection::GetDefault()
                   && TKxConnection::GetDefault()->ServerType() == KxConFireBiard) {
            // Firebird serves STARTING WITH from an index on UPPER(column); a LIKE
            // with a parameter always reads the whole table.
            result.Sql = QStringLiteral("UPPER(") + e + QStringLiteral(") STARTING WITH ") + TextParam(paramName);
            pattern = v;
        } else {
            // Reached for scContains, and for scStartsWith without a default connection or on
            // another server: "AB" binds "%AB%" or "AB%".
            result.Sql = QStringLiteral("UPPER(") + e + QStringLiteral(") Like ") + TextParam(paramName);
            pattern = strCompare == scStartsWith ? v + QLatin1Char('%')
                                                 : QLatin1Char('%') + v + QLatin1Char('%');
        }
        result.Params.append({paramName, pattern});
    }
    return result;
}

// --- the filter step

QString KxApplyFilter(const QString& sql, const QString& condition, const QString& additionalWhere)
{
    // The first GROUP BY is looked for before the last ORDER BY, so a GROUP BY tail carries its
    // ORDER BY with it and the condition lands ahead of both.
    QString s = OneLine(sql).trimmed();

    QString tail;
    int cut = Find(s, QStringLiteral(" GROUP BY "));
    if (cut < 0)
        cut = FindLast(s, QStringLiteral(" ORDER BY "));
    if (cut >= 0) {
        tail = s.mid(cut);
        s = s.left(cut);
    }

    const bool hasCondition = !condition.trimmed().isEmpty();
    if (!s.contains(kExp, Qt::CaseInsensitive)) {
        if (hasCondition)
            s += Find(s, QStringLiteral("WHERE")) < 0 ? QStringLiteral(" WHERE ") + kExp : QStringLiteral(" AND ") + kExp;
    }

    if (hasCondition) {
        // Every marker receives the same condition text.
        s.replace(kExp, condition, Qt::CaseInsensitive);
    } else {
        // Without a condition the marker goes with the word that joins it; a
        // marker followed by more conditions becomes a neutral one, so the
        // statement stays valid whatever surrounds it.
        int at;
        // Each pass removes one marker, so the loop ends. "... WHERE A=1 AND [[EXP]]" becomes "...
        // WHERE A=1"; "WHERE [[EXP]] AND B=2" becomes "WHERE 1=1 AND B=2"; after OR the marker
        // becomes 1=0 so it adds no rows.
        while ((at = Find(s, kExp)) >= 0) {
            const QString after = s.mid(at + kExp.size()).trimmed();
            if (after.isEmpty()) {
                s = CutTrailingJoiner(s.left(at));
            } else {
                const QString before = s.left(at).trimmed();
                const bool afterOr = before.endsWith(QLatin1String(" OR"), Qt::CaseInsensitive) ||
                                     before.endsWith(QLatin1String("(OR"), Qt::CaseInsensitive);
                s.replace(at, kExp.size(), afterOr ? QStringLiteral("1=0") : QStringLiteral("1=1"));
            }
        }
    }

    // Goes after the condition and before the tail, joined by AND once any WHERE is present.
    if (!additionalWhere.trimmed().isEmpty())
        s += (Find(s, QStringLiteral("WHERE")) >= 0 ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) +
             additionalWhere;

    return s + tail;
}

QString KxApplyMaxRecords(const QString& sql, const QString& maxRecords)
{
    // One to nine digits only, so the number always fits; empty, signed or other text returns the
    // statement unchanged. "007" becomes First 7, and "0" gives First 0. Example: "SELECT A FROM
    // T" with "25" becomes "SELECT First 25 A FROM T".
    const QString n = maxRecords.trimmed();
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    if (!digits.match(n).hasMatch())
        return sql;
    QString s = sql;
    const int at = Find(s, QStringLiteral("SELECT"));
    if (at < 0)
        return s;
    s.replace(at, 6, QStringLiteral("SELECT First ") + QString::number(n.toLongLong()));
    return s;
}

QString KxApplyOrderByDesc(const QString& sql, const QString& expression)
{
    if (expression.trimmed().isEmpty())
        return sql;
    QString s = sql;
    // A second ORDER BY would not run: ours replaces the statement's own.
    const int order = FindLast(s, QStringLiteral(" ORDER BY "));
    // A ')' after the last ORDER BY means it sits inside a subquery, so it is kept and ours is
    // simply appended.
    if (order >= 0 && !s.mid(order).contains(QLatin1Char(')')))
        s = s.left(order);
    return s + QStringLiteral(" ORDER BY ") + expression.toUpper() + QStringLiteral(" Desc");
}

QString KxStructureSql(const QString& filteredSql, TKxServerType serverType, bool topAccel)
{
    // The limit depends on the server: SQL Server gets " Top 0 ", every other server " First 1 ",
    // and without topAccel there is no limit at all.
    QString limit;
    if (topAccel)
        limit = serverType == KxConSQLServer ? QStringLiteral(" Top 0 ") : QStringLiteral(" First 1 ");
    QString s = filteredSql;
    const int distinct = Find(s, QStringLiteral("distinct "));
    // First 1 goes in front of a DISTINCT, which then stays in the rest: "Select  First 1 DISTINCT
    // ...". Top 0, or no limit, goes after it as "Select Distinct Top 0 ...", and everything
    // before DISTINCT is dropped.
    if (distinct < 0 || limit == QLatin1String(" First 1 ")) {
        const int select = Find(s, QStringLiteral("SELECT "));
        QString rest = s;
        if (select >= 0)
            rest.remove(select, 7);
        s = QStringLiteral("Select ") + limit + rest;
    } else {
        s = QStringLiteral("Select Distinct") + (limit.isEmpty() ? QStringLiteral(" ") : limit) +
            s.mid(distinct + 9);
    }
    // Oracle gets a RowNum filter only when the statement has no WHERE anywhere; it goes before
    // the first " ORDER " or " GROUP ", or at the end.
    if (serverType == KxConOracle && Find(s, QStringLiteral("WHERE")) < 0) {
        if (Find(s, QStringLiteral("ORDER")) >= 0)
            s.replace(Find(s, QStringLiteral(" ORDER ")), 7, QStringLiteral(" WHERE RowNum <= 1 ORDER "));
        else if (Find(s, QStringLiteral("GROUP")) >= 0)
            s.replace(Find(s, QStringLiteral(" GROUP ")), 7, QStringLiteral(" WHERE RowNum <= 1 GROUP "));
        else
            s += QStringLiteral(" WHERE RowNum <= 1 ");
    }
    return s;
}

// --- advanced filter

QVector<QPair<QString, QString>> KxAdvancedOperators(TFieldType type)
{
    // Numbers and dates share the six comparisons. Text offers two LIKE templates whose [[CAMPO]]
    // placeholder is filled only for display; KxAdvancedCondition uses the template to choose
    // starts-with or contains.
    if (KxNumericSearchType(type) || KxDateSearchType(type)) {
        return {{QStringLiteral("Igual a"), QStringLiteral("=")},
                {QStringLiteral("Maior que"), QStringLiteral(">")},
                {QStringLiteral("Menor que"), QStringLiteral("<")},
                {QStringLiteral("Diferente de"), QStringLiteral("<>")},
                {QStringLiteral("Maior ou igual a"), QStringLiteral(">=")},
                {QStringLiteral("Menor ou igual a"), QStringLiteral("<=")}};
    }
    return {{QStringLiteral("Inicia"), QStringLiteral("LIKE '[[CAMPO]]%'")},
            {QStringLiteral("Contendo"), QStringLiteral("LIKE '%[[CAMPO]]%'")}};
}

QString KxCheckAdvancedEntry(TFieldType type, const QString& content)
{
    // The text "/  /" counts as empty. A string column accepts any other text. Numbers need dot
    // thousands groups of three and an optional comma fraction: "1.234,5" and "1234" pass, "12.34"
    // and "1,2,3" are refused.
    const QString t = content.trimmed();
    if (t.isEmpty() || t == QLatin1String("/  /"))
        return QStringLiteral("A opção [CONTEÚDO] não foi preenchida!");
    if (KxDateSearchType(type) && !KxParseSearchDate(t).isValid())
        return content + QStringLiteral(" não é uma DATA válida!");
    if (KxNumericSearchType(type)) {
        static const QRegularExpression number(QStringLiteral("^[+-]?(\\d{1,3}(\\.\\d{3})*|\\d+)(,\\d+)?$"));
        if (!number.match(t).hasMatch())
            return content + QStringLiteral(" não é um VALOR válido!");
    }
    return QString();
}

TKxAdvancedRow KxMakeAdvancedRow(const TKxSearchColumn& column, const QString& comparison,
                                 const QString& content, const QString& operador)
{
    TKxAdvancedRow row;
    // Any operator other than "OU" joins with AND. The comparison caption must match exactly; when
    // none does, op stays empty.
    row.Operador = operador;
    row.Joiner = operador == QLatin1String("OU") ? QStringLiteral(" OR (") : QStringLiteral(" AND (");
    row.Expression = column.Expression;
    row.Column = column.Name;
    row.Comparison = comparison;
    row.Content = content;
    QString op;
    for (const auto& pair : KxAdvancedOperators(column.DataType))
        if (pair.first == comparison)
            op = pair.second;
    if (KxDateSearchType(column.DataType))
        row.ComparisonSql = op + QStringLiteral(" CAST( '") + content + QStringLiteral("' AS DATE)");
    else if (KxNumericSearchType(column.DataType))
        row.ComparisonSql = op;
    else
        row.ComparisonSql = QString(op).replace(QStringLiteral("[[CAMPO]]"), content);
    return row;
}

TKxSqlCondition KxAdvancedCondition(const QVector<TKxAdvancedRow>& rows, const QVector<TKxSearchColumn>& columns)
{
    // A row is skipped when its operator is empty, its column is unknown or unsearchable, its
    // comparison is unknown or its content fails the check. Skipped rows take no number, so
    // parameters run KXA1, KXA2 without gaps. When two columns share a name, the last wins.
    TKxSqlCondition result;
    bool first = true;
    int n = 0;
    for (const TKxAdvancedRow& row : rows) {
        if (row.Operador.trimmed().isEmpty())
            continue;
        const TKxSearchColumn* column = nullptr;
        for (const TKxSearchColumn& c : columns)
            if (c.Name.compare(row.Column.trimmed(), Qt::CaseInsensitive) == 0)
                column = &c;
        if (!column || !KxSearchableType(column->DataType))
            continue;
        QString op;
        for (const auto& pair : KxAdvancedOperators(column->DataType))
            if (pair.first.compare(row.Comparison.trimmed(), Qt::CaseInsensitive) == 0)
                op = pair.second;
        if (op.isEmpty() || !KxCheckAdvancedEntry(column->DataType, row.Content).isEmpty())
            continue;

        const QString param = QStringLiteral("KXA%1").arg(++n);
        const QString e = column->Expression.isEmpty() ? column->Name.toUpper() : column->Expression;
        QString piece;
        if (KxDateSearchType(column->DataType)) {
            piece = e + QLatin1Char(' ') + op + QStringLiteral(" CAST(:%1 AS DATE)").arg(param);
            result.Params.append({param, KxParseSearchDate(row.Content)});
        } else if (KxNumericSearchType(column->DataType)) {
            QVariant bound;
            piece = e + QLatin1Char(' ') + op + QLatin1Char(' ') +
                    NumberParam(param, KxNormaliseNumber(row.Content), &bound);
            result.Params.append({param, bound});
        } else {
            const bool startsWith = op.startsWith(QLatin1String("LIKE '[[CAMPO]]"));
            piece = e + QStringLiteral(" LIKE ") + TextParam(param);
            // The content binds as typed, without the simple search's upper-casing.
            result.Params.append({param, startsWith ? row.Content + QLatin1Char('%')
                                                    : QLatin1Char('%') + row.Content + QLatin1Char('%')});
        }
        const bool orJoin = row.Operador.trimmed() == QLatin1String("OU");
        // The first row's joiner is ignored. Example: (E, NOME Inicia "AB") then (OU, VALOR Maior
        // que "10") gives "(NOME LIKE CAST(:KXA1 AS VARCHAR(1000))) OR (VALOR > :KXA2)", binding
        // "AB%" and 10.
        result.Sql += (first ? QStringLiteral("(") : (orJoin ? QStringLiteral(" OR (") : QStringLiteral(" AND ("))) +
                      piece + QLatin1Char(')');
        first = false;
    }
    return result;
}

QString KxAdvancedRowsToText(const QVector<TKxAdvancedRow>& rows)
{
    // The first line is the row count including the empty row, the second the column count. One
    // row therefore gives "2", "7", seven empty quoted cells, then the row's cells.
    QStringList lines;
    // The grid's first row is always empty.
    lines << QString::number(rows.size() + 1) << QStringLiteral("7");
    auto line = [](const QStringList& cells) {
        QStringList quoted;
        for (const QString& c : cells)
            quoted << QuoteCell(c);
        return quoted.join(QLatin1Char(','));
    };
    lines << line(QStringList(7, QString()));
    for (const TKxAdvancedRow& r : rows)
        lines << line({r.Joiner, r.Operador, r.Expression, r.Column, r.Comparison, r.ComparisonSql, r.Content});
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QVector<TKxAdvancedRow> KxAdvancedRowsFromText(const QString& text)
{
    // Chopping '\r' lets CRLF text read the same. Text with fewer than three lines gives no rows.
    // Lines with fewer than seven cells are skipped, and cells past the seventh are ignored.
    QVector<TKxAdvancedRow> rows;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    if (lines.size() < 3)
        return rows;
    for (int i = 3; i < lines.size(); ++i) {  // line 3 is the always-empty first row
        if (lines[i].isEmpty())
            continue;
        const QStringList c = SplitCommaText(lines[i]);
        if (c.size() < 7)
            continue;
        rows.append({c[0], c[1], c[2], c[3], c[4], c[5], c[6]});
    }
    return rows;
}

/*
 * Turns a stored query into one SELECT with named parameters and caches the text until it is
 * marked invalid or the query changes. Build registers a table with a T-numbered alias for every
 * relation path that a checked break, condition or order column reaches. It then writes the select
 * list and a FROM clause that left-joins each table to its parent on the path. The WHERE
 * conditions and ORDER BY follow. Conditions hold index markers and their values, which
 * WhereClause turns into :P1, :P2 and so on, kept in m_params.
 */
#include "grquerysql.h"

#include "grequation.h"
#include "grmetadata.h"
#include "grnodeinfo.h"
#include "grquery.h"
#include "grvalues.h"
#include "kxdateutils.h"
#include "kxexception.h"
#include "kxvalues.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Separates the steps of a relation path; each step reads Table.Column=ParentTable.Column, and the
// parent of the last step is the category's table.
const QString kSeparator = QStringLiteral("||");
const QChar kMarker = QChar(1);

QPair<QString, QString> SplitTableColumn(const QString& text)
{
    // Splits at the first dot: "CLI.ID" gives ("CLI", "ID"), and a text without a dot gives the
    // whole text and an empty column.
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {text, QString()};
    return {text.left(dot), text.mid(dot + 1)};
}

QString OperatorText(int condictionType)
{
    switch (condictionType) {
    case 1:
        return QStringLiteral(" < ");
    case 2:
        return QStringLiteral(" <= ");
    case 3:
        return QStringLiteral(" > ");
    case 4:
        return QStringLiteral(" >= ");
    default:
        return QStringLiteral(" = ");
    }
}

// A date as the program types it (dd/mm/yyyy, a time optional).
QVariant DateValue(const QString& text)
{
    // Only the part before the first space is the date. Any rest must be a time in H:mm:ss or else
    // H:mm, and then a QDateTime is returned instead of a QDate.
    const QString trimmed = text.trimmed();
    const int space = trimmed.indexOf(QLatin1Char(' '));
    QDate date;
    if (!KxTryStrToDate(space < 0 ? trimmed : trimmed.left(space), &date) || !date.isValid())
        throw EKxError(QStringLiteral("'%1' não é uma data válida.").arg(text));
    if (space < 0)
        return date;
    QTime time = QTime::fromString(trimmed.mid(space + 1).trimmed(), QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(trimmed.mid(space + 1).trimmed(), QStringLiteral("H:mm"));
    if (!time.isValid())
        throw EKxError(QStringLiteral("'%1' não é uma data e hora válida.").arg(text));
    return QDateTime(date, time);
}

// The value a condition binds for a value text of a column kind.
QVariant BoundValue(const QString& text, TGRColumnKind kind)
{
    switch (kind) {
    case ckInteger: {
        bool ok = false;
        const qint64 value = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(text));
        return value;
    }
    case ckDecimal: {
        QString number = text.trimmed();
        // With a comma present, dots count as thousands separators, so "1.234,5" becomes "1234.5";
        // without one, "1234.5" is parsed as it is.
        if (number.contains(QLatin1Char(','))) {
            number.remove(QLatin1Char('.'));
            number.replace(QLatin1Char(','), QLatin1Char('.'));
        }
        TKxDecimal value;
        if (!TKxDecimal::TryParse(number, &value))
            throw EKxError(QStringLiteral("'%1' não é um valor numérico válido.").arg(text));
        return QVariant::fromValue(value);
    }
    case ckDate:
        return DateValue(text);
    default:
        // Text, and the kinds with no literal of their own, compare as text.
        return text;
    }
}

QString Marker(int index)
{
    // Closing each marker as well keeps Marker(1) from matching inside Marker(10) or Marker(12)
    // during replacement.
    return QString(kMarker) + QString::number(index) + kMarker;
}

} // namespace

TGRQuerySQL::TGRQuerySQL(TGRQuery* query)
    : m_query(query)
{
}

void TGRQuerySQL::SetQuery(TGRQuery* query)
{
    if (query != m_query) {
        m_query = query;
        m_valid = false;
    }
}

void TGRQuerySQL::SetValid(bool value)
{
    if (value && !m_valid)
        m_counter = 0;
    m_valid = value;
}

TKxServerType TGRQuerySQL::ServerType() const
{
    // A set override wins; otherwise the metadata's connection decides, or the default one without
    // metadata, and with no connection KxConFireBiard is assumed.
    if (m_serverType)
        return *m_serverType;
    TKxConnection* connection = m_query && m_query->MetaData() ? m_query->MetaData()->Connection()
                                                                : TKxConnection::GetDefault();
    return connection ? connection->ServerType() : KxConFireBiard;
}

QString TGRQuerySQL::GetSQL()
{
    if (!m_valid)
        Build();
    return m_text;
}

void TGRQuerySQL::Unresolved(const QString& relations)
{
    throw EKxError(QStringLiteral("Engine SQL Statements: Não foi possível resolver a relação ") + relations);
}

void TGRQuerySQL::NextRelationStep(QString& path, QString& step)
{
    // Example: "||A.X=B.Y||B.Z=C.W" gives step "A.X=B.Y" and leaves "B.Z=C.W"; a second call gives
    // step "B.Z=C.W" and an empty path.
    if (path.startsWith(kSeparator))
        path.remove(0, 2);
    const int next = path.indexOf(kSeparator);
    step = next < 0 ? path : path.left(next);
    path.remove(0, step.size() + 2);
}

void TGRQuerySQL::DropFirstRelation(QString& path)
{
    // With a leading separator only that separator goes, so "||A=B||C=D" becomes "A=B||C=D"; a
    // text without a separator is cleared.
    const int first = path.indexOf(kSeparator);
    if (first < 0)
        path.clear();
    else
        path.remove(0, first + 2);
}

QString TGRQuerySQL::LeftOfEquals(const QString& text)
{
    const int eq = text.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : text.left(eq);
}

QString TGRQuerySQL::RightOfEquals(const QString& text)
{
    const int eq = text.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : text.mid(eq + 1);
}

QString TGRQuerySQL::InvertRelations(const QString& relations)
{
    // A plain table name gets a leading space, which sorts before any path. A path has its steps
    // reversed and each step's sides swapped, so it reads from the category table outward:
    // "||A.X=B.Y||B.Z=C.W" becomes "||C.W=B.Z||B.Y=A.X".
    if (!relations.startsWith(kSeparator))
        return QStringLiteral(" ") + relations;
    QString path = relations;
    QString result;
    while (!path.isEmpty()) {
        QString step;
        NextRelationStep(path, step);
        result = kSeparator + RightOfEquals(step) + QLatin1Char('=') + LeftOfEquals(step) + result;
    }
    return result;
}

QDate TGRQuerySQL::PeriodStart(const QString& value)
{
    const QString text = value.trimmed();
    const int slash = text.indexOf(QLatin1Char('/'));
    bool okYear = false;
    bool okMonth = true;
    // A text with a slash is month/year and gives day 1 of that month; a year alone gives 1
    // January. A month of 13 or a non-number raises.
    const int year = (slash < 0 ? text : text.mid(slash + 1)).trimmed().toInt(&okYear);
    const int month = slash < 0 ? 1 : text.left(slash).trimmed().toInt(&okMonth);
    const QDate date(year, month, 1);
    if (!okYear || !okMonth || !date.isValid())
        throw EKxError(QStringLiteral("'%1' não é um período válido.").arg(value));
    return date;
}

QDate TGRQuerySQL::PeriodEnd(const QString& value)
{
    const QDate start = PeriodStart(value);
    if (!value.contains(QLatin1Char('/')))
        return QDate(start.year(), 12, 31);
    return start.addMonths(1).addDays(-1);
}

int TGRQuerySQL::FindTable(const QString& relations) const
{
    for (int i = 0; i < m_tables.size(); ++i) {
        // Only the trimmed path is compared, case-insensitively, never the table name.
        if (m_tables.at(i).Rels.compare(relations.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TGRQuerySQL::AddTable(const QString& tableName, const QString& relations)
{
    if (tableName.trimmed().isEmpty())
        throw EKxError(QStringLiteral("Nome da tabela nao informado."));
    if (!GRIsIdentifier(tableName.trimmed()))
        Unresolved(relations);
    // A path already registered keeps its first table and alias. The counter rises before use, so
    // after Build's reset to -1 the first alias is T0.
    if (FindTable(relations) >= 0)
        return;
    ++m_counter;
    const QString rels = relations.trimmed();
    m_tables.append({tableName.trimmed(), QStringLiteral("T") + QString::number(m_counter), rels, InvertRelations(rels)});
}

QString TGRQuerySQL::GetAlias(const QString& relations, const QString& tableName)
{
    int index = FindTable(relations);
    if (index < 0) {
        AddTable(tableName, relations);
        index = FindTable(relations);
    }
    return m_tables.at(index).Alias.trimmed();
}

QString TGRQuerySQL::TableNameOfAlias(const QString& alias) const
{
    for (const TTable& table : m_tables) {
        if (table.Alias == alias)
            return table.Name;
    }
    throw EKxError(QStringLiteral("Alias nao existe: ") + alias);
}

QString TGRQuerySQL::GetRelations(const TGRMetaColumnInfo* column)
{
    // A column with node relations is keyed by that path, and any other by its bare table name,
    // which is the key FromClause uses for the category table.
    if (column->NodeInfo() && !column->NodeInfo()->Relations.isEmpty())
        return column->NodeInfo()->Relations;
    return column->TableName();
}

void TGRQuerySQL::EnsurePath(const TGRMetaColumnInfo* column)
{
    QString rest = GetRelations(column);
    // The column's own step is skipped, since its table is keyed by the full path. Each shorter
    // tail, with the separator put back, is registered under the left table of its first step:
    // "||A.X=B.Y||B.Z=C.W" adds B under "||B.Z=C.W".
    if (!rest.startsWith(kSeparator))
        return;
    QString step;
    NextRelationStep(rest, step);
    while (!rest.isEmpty()) {
        const QString key = kSeparator + rest;
        QString next = rest;
        NextRelationStep(next, step);
        AddTable(SplitTableColumn(LeftOfEquals(step)).first, key);
        rest = next;
    }
}

void TGRQuerySQL::AddColumnTables(const TGRMetaColumnInfo* column)
{
    AddTable(column->TableName(), GetRelations(column));
    EnsurePath(column);
}

QString TGRQuerySQL::ColumnExpression(const TGRMetaColumnInfo* column)
{
    const QString relations = GetRelations(column);
    const QString alias = GetAlias(relations, column->TableName());
    if (!GRIsIdentifier(column->ColumnName()))
        Unresolved(relations);
    return alias + QLatin1Char('.') + column->ColumnName();
}

void TGRQuerySQL::Build()
{
    if (!m_query)
        throw EKxError(QStringLiteral("Consulta não definida."));
    m_tables.clear();
    m_params.clear();
    m_counter = -1;
    // SelectList must run before FromClause, since it may add tables for columns named in
    // equations. Tables reached by conditions and orders are registered first, so none is first
    // met after FROM is written.
    RegisterTables();
    const QString select = SelectList();
    const QString from = FromClause();
    const QString where = WhereClause();
    const QString order = OrderByClause();
    QString text = QStringLiteral("SELECT ") + select + QStringLiteral("\r\n  FROM ") + from;
    if (!where.isEmpty())
        text += QStringLiteral("\r\n WHERE ") + where;
    if (!order.isEmpty())
        text += QStringLiteral("\r\nORDER BY ") + order;
    m_text = text;
    m_valid = true;
}

void TGRQuerySQL::RegisterTables()
{
    TGRQueryBreakList* breaks = m_query->Breaks();
    // Calculated data columns add no tables here; SelectList adds the ones their equations name.
    for (int b = 0; TGRQueryBreak* item = breaks->CheckedBreak(b); ++b) {
        for (int c = 0; c < item->DataColumns()->Count(); ++c) {
            TGRQueryColumn* column = item->DataColumns()->Item(c);
            if (!column->IsCalculated() && column->Column())
                AddColumnTables(column->Column());
        }
        for (int c = 0; c < item->BreakColumns()->Count(); ++c)
            AddColumnTables(ColumnInfoAt(item->BreakColumns(), c));
    }
    // Conditions of the query and of its category's fixed parameters both need their tables, even
    // if a condition is later skipped.
    for (const TGRQueryParamList* list : {m_query->Params(), m_query->Categorie()->FixedParams()}) {
        for (int p = 0; p < list->Count(); ++p) {
            if (list->Item(p)->Column)
                AddColumnTables(list->Item(p)->Column);
        }
    }
    for (int o = 0; o < m_query->Orders()->Count(); ++o) {
        if (m_query->Orders()->Item(o)->Column)
            AddColumnTables(m_query->Orders()->Item(o)->Column);
    }
}

QString TGRQuerySQL::SelectList()
{
    QVector<TGRMetaColumnInfo*> gathered;
    auto add = [&gathered](TGRMetaColumnInfo* column) {
        if (column && !gathered.contains(column))
            gathered.append(column);
    };
    TGRQueryBreakList* breaks = m_query->Breaks();
    TGRObjectChildList* categoryColumns = m_query->Categorie()->Columns();
    for (int b = 0; TGRQueryBreak* item = breaks->CheckedBreak(b); ++b) {
        for (int c = 0; c < item->DataColumns()->Count(); ++c) {
            TGRQueryColumn* column = item->DataColumns()->Item(c);
            if (!column->IsCalculated()) {
                add(column->Column());
                continue;
            }
            TGREquation equation;
            equation.SetExpression(column->Equation);
            const QStringList tokens = equation.GetTokens();
            for (const QString& token : tokens) {
                // Only tokens shaped "@:" + ID + ":" + text count. The ID runs from position 2 to
                // the last colon, so "@:12:Total" gives "12".
                if (!token.startsWith(QLatin1Char('@')) || token.indexOf(QLatin1Char(':'), 2) < 0)
                    continue;
                const QString id = token.mid(2, token.lastIndexOf(QLatin1Char(':')) - 2);
                const int index = categoryColumns->IndexOfID(id);
                if (index < 0)
                    continue;
                TGRMetaColumnInfo* info = ColumnInfoAt(categoryColumns, index);
                add(info);
                // A column named only in an equation gets a plain data column in the last checked
                // break, which also puts it in the query's union for later builds. Inside a
                // checked break, LastChecked cannot be null.
                if (m_query->Columns()->IndexOfColumn(info) < 0)
                    breaks->LastChecked()->DataColumns()->AddColumn()->SetColumn(info);
            }
        }
        for (int c = 0; c < item->BreakColumns()->Count(); ++c)
            add(ColumnInfoAt(item->BreakColumns(), c));
    }
    for (int o = 0; o < m_query->Orders()->Count(); ++o)
        add(m_query->Orders()->Item(o)->Column);
    QStringList items;
    for (int n = 0; n < gathered.size(); ++n) {
        TGRMetaColumnInfo* column = gathered.at(n);
        // Aliases C0, C1 and so on follow the gathered order: each checked break's data and break
        // columns, then the order columns.
        column->FieldAlias = QStringLiteral("C") + QString::number(n);
        items << ColumnExpression(column) + QStringLiteral(" AS \"") + column->FieldAlias + QLatin1Char('"');
        EnsurePath(column);
    }
    return items.join(QStringLiteral(", \r\n       "));
}

QString TGRQuerySQL::FromClause()
{
    const QString master = m_query->Categorie()->CategorieTable.trimmed();
    const QString masterAlias = GetAlias(master, master);
    QVector<TTable> ordered = m_tables;
    // A parent's inverted path is a prefix of its child's, so the sort joins each parent before
    // the tables joined to it; plain names come first.
    std::stable_sort(ordered.begin(), ordered.end(), [](const TTable& a, const TTable& b) {
        return a.Invert.compare(b.Invert, Qt::CaseInsensitive) < 0;
    });
    QString text = TableNameOfAlias(masterAlias) + QLatin1Char(' ') + masterAlias + QLatin1Char(' ');
    for (const TTable& table : std::as_const(ordered)) {
        if (table.Alias == masterAlias)
            continue;
        // The first step belongs to this table: its left column joins the parent's right column.
        // The parent is keyed by the remaining path, or is the category table when none is left,
        // so "||A.X=B.Y" joins alias.X to the master alias's Y.
        QString rest = table.Rels;
        DropFirstRelation(rest);
        QString step;
        NextRelationStep(rest, step);
        const auto left = SplitTableColumn(LeftOfEquals(step));
        const auto right = SplitTableColumn(RightOfEquals(step));
        const QString parent = rest.isEmpty() ? GetAlias(master, master) : GetAlias(kSeparator + rest, right.first);
        // A table keyed by a plain name other than the category's has no step and raises, as does
        // any step part that is not an identifier.
        if (step.isEmpty() || !GRIsIdentifier(left.first) || !GRIsIdentifier(left.second)
            || !GRIsIdentifier(right.first) || !GRIsIdentifier(right.second) || parent.isEmpty())
            Unresolved(table.Rels);
        text += QStringLiteral("\r\n       LEFT JOIN \r\n       ") + TableNameOfAlias(table.Alias) + QLatin1Char(' ')
              + table.Alias + QStringLiteral(" ON (") + table.Alias + QLatin1Char('.') + left.second
              + QStringLiteral(" = ") + parent + QLatin1Char('.') + right.second + QStringLiteral(") ");
    }
    return text;
}

void TGRQuerySQL::AddCondition(QVector<TCondition>& conditions, const TGRQueryParam* param, const QString& column,
                               TCondition condition)
{
    // The null test uses the same column text, so a cast Firebird date column is cast here too.
    if (param->CheckNullValues)
        condition.Text = QStringLiteral("((") + condition.Text + QStringLiteral(") OR (") + column + QStringLiteral(" IS NULL))");
    // Markers are numbered per condition, so a condition repeated in the query and the fixed
    // parameters has equal text and values and is added once.
    for (const TCondition& existing : std::as_const(conditions)) {
        if (existing.Text == condition.Text && existing.Values == condition.Values)
            return;
    }
    conditions.append(condition);
}

void TGRQuerySQL::AddConditions(const TGRQueryParamList* params, QVector<TCondition>& conditions)
{
    const bool oracle = ServerType() == KxConOracle;
    for (int p = 0; p < params->Count(); ++p) {
        const TGRQueryParam* param = params->Item(p);
        // Informative parameters, those without a column and those whose first value is empty give
        // no condition; a date of only slashes and spaces counts as empty.
        if (!param->Column || param->Null || param->Values()->Count() == 0 || param->ValueText(0).isEmpty())
            continue;
        const TGRColumnKind kind = param->Column->ColumnKind();
        auto blank = [kind](const QString& text) {
            return kind == ckDate && QString(text).remove(QLatin1Char('/')).trimmed().isEmpty();
        };
        const QString first = param->ValueText(0);
        const bool hasFirst = !blank(first);
        const QString second = param->ValueText(1);
        const bool hasSecond = param->Values()->Count() >= 2 && !second.isEmpty() && !blank(second);
        if (!hasFirst)
            continue;
        QString column = ColumnExpression(param->Column);
        if (kind == ckDate && ServerType() == KxConFireBiard)
            column = QStringLiteral("CAST(") + column + QStringLiteral(" as DATE)");
        const bool period = kind == ckDate && param->DateOption != 0;
        // A bound value as the server's form writes it.
        auto value = [&](int index) {
            const QString marker = Marker(index);
            return oracle && kind == ckDate ? QStringLiteral(" TO_DATE(") + marker + QLatin1Char(')') : marker;
        };
        auto between = [&](const QVariant& start, const QVariant& end) {
            TCondition c;
            c.Values = {start, end};
            c.Text = oracle ? column + QStringLiteral(" BETWEEN TO_DATE(") + Marker(0) + QStringLiteral(")")
                                  + QStringLiteral(" AND TO_DATE(") + Marker(1) + QStringLiteral(")")
                            : column + QStringLiteral(" BETWEEN ") + Marker(0) + QStringLiteral(" AND ") + Marker(1);
            return c;
        };
        // A range with equal ends, or a list with no usable second value, is handled as a single
        // value.
        const bool single = param->ParamType == 0 || (param->ParamType == 1 && hasSecond && first == second)
                         || (param->ParamType == 2 && !hasSecond);
        if (single) {
            const QString op = OperatorText(param->CondictionType);
            if (period) {
                // For a month or year, "=" becomes BETWEEN the period's first and last day. " < "
                // and " <= " compare with the first day, and " > " and " >= " with the last, so "
                // > " on a month keeps only later dates.
                if (param->CondictionType == 0) {
                    AddCondition(conditions, param, column, between(PeriodStart(first), PeriodEnd(first)));
                } else {
                    const QDate bound = param->CondictionType <= 2 ? PeriodStart(first) : PeriodEnd(first);
                    AddCondition(conditions, param, column, {column + op + value(0), {bound}});
                }
            } else {
                AddCondition(conditions, param, column, {column + op + value(0), {BoundValue(first, kind)}});
            }
        } else if (param->ParamType == 1) {
            if (!hasSecond)
                continue;
            if (period) {
                AddCondition(conditions, param, column, between(PeriodStart(first), PeriodEnd(second)));
            } else {
                // Each end is its own condition with marker 0; WhereClause numbers values across
                // conditions.
                AddCondition(conditions, param, column, {column + QStringLiteral(" >= ") + value(0), {BoundValue(first, kind)}});
                AddCondition(conditions, param, column, {column + QStringLiteral(" <= ") + value(0), {BoundValue(second, kind)}});
            }
        } else if (param->ParamType == 2) {
            TCondition list;
            QStringList parts;
            for (int v = 0; v < param->Values()->Count(); ++v) {
                const QString text = param->ValueText(v);
                if (period) {
                    TCondition part = between(PeriodStart(text), PeriodEnd(text));
                    const int base = list.Values.size();
                    // Marker(1) is replaced first: with base 1, the other order would turn
                    // Marker(0) into Marker(1) and then into Marker(2). With base 2, the markers
                    // become 2 and 3.
                    part.Text.replace(Marker(1), Marker(base + 1)).replace(Marker(0), Marker(base));
                    parts << part.Text;
                    list.Values << part.Values;
                } else {
                    parts << value(list.Values.size());
                    list.Values << BoundValue(text, kind);
                }
            }
            list.Text = period ? QStringLiteral("(") + parts.join(QStringLiteral("\r\n        OR ")) + QStringLiteral(")")
                               : column + QStringLiteral(" in (") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
            AddCondition(conditions, param, column, list);
        }
    }
}

QString TGRQuerySQL::WhereClause()
{
    QVector<TCondition> conditions;
    AddConditions(m_query->Params(), conditions);
    AddConditions(m_query->Categorie()->FixedParams(), conditions);
    QStringList texts;
    int next = 0;
    // Values are numbered across all conditions, query conditions first. Conditions with one and
    // then two values get :P1, then :P2 and :P3.
    for (const TCondition& condition : std::as_const(conditions)) {
        QString text = condition.Text;
        for (int v = 0; v < condition.Values.size(); ++v) {
            const QString name = QStringLiteral("P") + QString::number(++next);
            m_params.insert(name, condition.Values.at(v));
            text.replace(Marker(v), QLatin1Char(':') + name);
        }
        texts << text;
    }
    return texts.join(QStringLiteral("\r\n   AND "));
}

QString TGRQuerySQL::OrderByClause()
{
    QStringList items;
    for (int o = 0; o < m_query->Orders()->Count(); ++o) {
        TGRQueryOrderColumn* order = m_query->Orders()->Item(o);
        // Order 1 sorts descending and any other value ascending; order entries without a column
        // are left out.
        if (order->Column)
            items << ColumnExpression(order->Column) + (order->Order == 1 ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    return items.join(QStringLiteral(", "));
}

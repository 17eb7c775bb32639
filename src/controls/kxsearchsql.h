#pragma once

#include "kxconnection.h"
#include "kxfieldtype.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The SQL of the search form, as pure functions of text: the select list, the
// filter step, the conditions by column type, the structure query and the
// advanced filter. Nothing typed by the user is pasted into the statement:
// values travel as named parameters (":KXP1", ":KXP2", ...) beside the text.

// One item of the statement's select list.
struct TKxSqlColumn {
    QString Expression;
    QString Name;
};

// A result column the user may search: its name, SQL expression and type.
struct TKxSearchColumn {
    QString Name;
    QString Expression;
    TFieldType DataType = ftUnknown;
};

// (column, stored value, caption) of a column shown with value captions.
struct TKxValueCaption {
    QString Column;   // upper case, trimmed
    QString Value;    // upper case, trimmed
    QString Caption;  // trimmed
};

// A parameter of the search statement (":NAME"); a parameter without a type
// stops the search.
struct TKxSearchParam {
    QString Name;
    TFieldType DataType = ftUnknown;
    QVariant Value;
};

class TKxSearchParams {
public:
    // Re-reads the names of the statement, keeping the type and value of those that stay.
    void Parse(const QString& sql);
    TKxSearchParam& ParamByName(const QString& name);  // throws EKxError when missing
    TKxSearchParam* FindParam(const QString& name);
    int Count() const { return m_items.size(); }
    TKxSearchParam& operator[](int index) { return m_items[index]; }
    const TKxSearchParam& operator[](int index) const { return m_items[index]; }
    const QVector<TKxSearchParam>& Items() const { return m_items; }
    void Clear() { m_items.clear(); }

private:
    QVector<TKxSearchParam> m_items;
};

// A piece of SQL with the values of its own parameters.
struct TKxSqlCondition {
    QString Sql;
    QVector<QPair<QString, QVariant>> Params;  // name without ":", value
    bool IsEmpty() const { return Sql.trimmed().isEmpty(); }
};

// Comparisons of the simple search, in the order of the radio groups.
enum TKxStrCompare { scContains = 0, scStartsWith = 1, scEquals = 2 };
enum TKxNumCompare { ncEquals = 0, ncLess = 1, ncGreater = 2 };

// Field types the search offers, and which of them compare as numbers.
bool KxSearchableType(TFieldType type);
bool KxNumericSearchType(TFieldType type);
bool KxDateSearchType(TFieldType type);

// The select list of a statement: (expression, name) pairs, upper case.
QVector<TKxSqlColumn> KxSelectColumns(const QString& sql);
// The SQL expression of a result column: the first select item whose name
// (without quotes and without a "table." prefix) is the column's; else the
// column's name in upper case.
QString KxColumnExpression(const QVector<TKxSqlColumn>& columns, const QString& fieldName);

// Lines "COLUMN;V1,V2;Caption 1,Caption 2" into triples.
QVector<TKxValueCaption> KxParseValueCaptions(const QStringList& lines);

// Whether a column is shown and offered: VisibleColumns empty or listing it,
// and never a PK_ or FK_ column.
bool KxColumnVisible(const QString& visibleColumns, const QString& columnName);
// VisibleColumns without blanks, upper case, with a trailing comma ("" stays "").
QString KxNormaliseVisibleColumns(const QString& visibleColumns);

// "2.345,67" -> "02345.67": the number text of the simple search.
QString KxNormaliseNumber(const QString& text);

// The simple search's condition for one column and value. A date that is not
// valid is reported through *invalidDate and replaced by 01/01/0100.
// paramName is the parameter's name without ":".
TKxSqlCondition KxSimpleCondition(const TKxSearchColumn& column, const QString& value,
                                  TKxStrCompare strCompare, TKxNumCompare numCompare,
                                  const QString& paramName = QStringLiteral("KXP1"),
                                  bool* invalidDate = nullptr);

// The filter step: the statement upper-cased and on one line, the condition put
// where "[[EXP]]" stands (or added as WHERE/AND before a GROUP BY or ORDER BY
// tail), AdditionalWhere joined, the tail put back. An empty condition leaves a
// valid statement.
QString KxApplyFilter(const QString& sql, const QString& condition, const QString& additionalWhere);

// "SELECT First n" in place of the first SELECT; maxRecords must be digits only.
QString KxApplyMaxRecords(const QString& sql, const QString& maxRecords);
// The search's own ORDER BY (UseOrderBy): expression Desc, replacing an ORDER BY tail.
QString KxApplyOrderByDesc(const QString& sql, const QString& expression);

// The statement of the structure query (no rows wanted) for a server kind.
QString KxStructureSql(const QString& filteredSql, TKxServerType serverType, bool topAccel);

// One row of the advanced filter, as the dialog's grid and the ".pes" file keep it.
struct TKxAdvancedRow {
    QString Joiner;         // " AND (" or " OR ("
    QString Operador;       // "E" or "OU"; empty: the row was cleared
    QString Expression;     // the column's SQL expression (shown only; rebuilt on use)
    QString Column;         // the column's name
    QString Comparison;     // the comparison's caption ("Igual a", "Inicia", ...)
    QString ComparisonSql;  // shown only; rebuilt on use
    QString Content;        // as typed
};

// (caption, SQL) of the comparisons offered for a column type.
QVector<QPair<QString, QString>> KxAdvancedOperators(TFieldType type);

// Checks one advanced entry; answers the refusal to show ("" when valid).
QString KxCheckAdvancedEntry(TFieldType type, const QString& content);
// A row for the grid from the entry controls' values.
TKxAdvancedRow KxMakeAdvancedRow(const TKxSearchColumn& column, const QString& comparison,
                                 const QString& content, const QString& operador);

// The advanced expression, rebuilt from the known columns and comparisons
// only: a row naming an unknown column or comparison is left out.
TKxSqlCondition KxAdvancedCondition(const QVector<TKxAdvancedRow>& rows,
                                    const QVector<TKxSearchColumn>& columns);

// The ".pes" text (row count, column count, one comma text per row) and back.
QString KxAdvancedRowsToText(const QVector<TKxAdvancedRow>& rows);
QVector<TKxAdvancedRow> KxAdvancedRowsFromText(const QString& text);

// A date typed "dd/mm/yyyy" (two-digit years in the program's window); invalid when not a date.
QDate KxParseSearchDate(const QString& text);

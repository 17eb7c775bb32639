/*
 * Writes each changed row of a data set to one table as an INSERT, UPDATE or DELETE. ApplyRow
 * calls PrepareColumns, which does its work only on the first row: it picks the fields whose
 * origin is the table and chooses how a row is found. ApplyRow then sends the row to the method
 * for its kind. Every statement goes through Run and Statement, which keep one prepared statement
 * per distinct text in m_statements; the destructor hands them back to the database. Run records
 * the text before it executes, and ApplyRow clears it only when the row succeeds, so after an
 * exception LastSql holds the failing text.
 */
#include "kxresolver.h"

#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxexception.h"

#include <QHash>

namespace {

// A name that passes FbIsIdentifier goes in bare; any other is wrapped in double quotes with inner
// quotes doubled, so a"b becomes "a""b".
QString ResolverQuoteName(const QString& name)
{
    if (FbIsIdentifier(name))
        return name;
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// The name is trimmed and upper-cased once; PrepareColumns compares field origin tables with it
// case-insensitively.
TKxResolver::TKxResolver(TFbDatabase& database, TFbTransaction& transaction, const QString& tableName)
    : m_database(database), m_transaction(transaction), m_table(tableName.trimmed().toUpper())
{
}

TKxResolver::~TKxResolver()
{
    // The inserts and updates of a table are the same texts save after save:
    // kept prepared with the attachment for the next save.
    for (auto& kept : m_statements) {
        try {
            m_database.KeepStatement(std::move(kept.second));
        } catch (const EKxError&) {
            // A statement that cannot be put back is simply freed.
        }
    }
}

QStringList TKxResolver::PrimaryKeyOf(TFbDatabase& database, TFbTransaction& transaction, const QString& tableName)
{
    // One cache shared by every resolver, keyed by connect string, "|" and table. An empty key
    // list is cached too, so a table without a declared key is queried only once.
    static QHash<QString, QStringList> cache;
    const QString cacheKey = database.Params().ConnectString() + QLatin1Char('|') + tableName;
    const auto found = cache.constFind(cacheKey);
    if (found != cache.constEnd())
        return *found;
    TFbStatement statement(database, transaction);
    // ORDER BY field position keeps the key columns in their declared order, which AddKeyCondition
    // then follows.
    statement.Prepare(QStringLiteral(
        "SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
        "WHERE C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
        "ORDER BY S.RDB$FIELD_POSITION"));
    statement.SetParam(0, tableName);
    statement.Execute();
    QStringList columns;
    while (statement.Fetch())
        columns << statement.Value(0).toString().trimmed();
    cache.insert(cacheKey, columns);
    return columns;
}

void TKxResolver::PrepareColumns(const TKxChangedRow& row, TKxClientDataSet* dataSet)
{
    // The columns, their quoting and the key come from the first row only and hold for every later
    // row of this resolver.
    if (m_prepared)
        return;
    // The table name comes from the query text: it is pasted only as a plain identifier.
    if (!FbIsIdentifier(m_table))
        throw EKxError(QStringLiteral("%1: nome de tabela inválido para gravação: \"%2\".").arg(dataSet->Name, m_table));
    m_prepared = true;
    QStringList seen;
    int pkPrefixed = -1;
    // Fields of other tables are skipped. A column reached by two fields keeps the first one, so
    // `seen` and m_columns stay parallel and an index in one is a position in the other.
    for (int i = 0; i < row.FieldCount(); ++i) {
        const TKxField* field = row.Field(i);
        if (field->OriginTable().compare(m_table, Qt::CaseInsensitive) != 0)
            continue;
        const QString column = field->OriginColumn();
        if (column.isEmpty() || seen.contains(column))
            continue;
        seen << column;
        m_columns.append({i, column, ResolverQuoteName(column)});
        if (pkPrefixed < 0 && field->FieldName().startsWith(QLatin1String("PK_"), Qt::CaseInsensitive))
            pkPrefixed = m_columns.size() - 1;
    }
    if (m_columns.isEmpty())
        throw EKxError(QStringLiteral("%1: nenhuma coluna da tabela %2 para gravar.").arg(dataSet->Name, m_table));

    // The declared key when the data set carries all of it; else its PK_ field;
    // else the row can only be found by all its original values.
    const QStringList declared = PrimaryKeyOf(m_database, m_transaction, m_table);
    // A partial key is not used: with a declared key (A, B) and only A in the data set, m_key ends
    // empty and the PK_ field, or else the whole row, takes over.
    for (const QString& keyColumn : declared) {
        const int at = seen.indexOf(keyColumn);
        if (at < 0) {
            m_key.clear();
            break;
        }
        m_key.append(at);
    }
    if (m_key.isEmpty() && pkPrefixed >= 0)
        m_key.append(pkPrefixed);
    m_keyIsWholeRow = m_key.isEmpty();
}

// Looks up the exact SQL text. The returned reference stays valid because the map owns the
// statement through its unique_ptr.
TFbStatement& TKxResolver::Statement(const QString& sql)
{
    auto found = m_statements.find(sql);
    if (found != m_statements.end())
        return *found->second;
    std::unique_ptr<TFbStatement> statement = m_database.TakeStatement(sql, m_transaction);
    TFbStatement& result = *statement;
    m_statements.emplace(sql, std::move(statement));
    return result;
}

qint64 TKxResolver::Run(const QString& sql, const QVariantList& values)
{
    // Set before anything that can throw, so it names the statement that failed.
    m_lastSql = sql;
    TFbStatement& statement = Statement(sql);
    // Parameters bind by position in the order the callers built the "?" marks.
    for (int i = 0; i < values.size(); ++i)
        statement.SetParam(i, values[i]);
    statement.Execute();
    // A SELECT counts as 1 or 0 by whether it gives any row. The cursor is closed so the same
    // cached statement can run again.
    if (statement.IsSelect()) {
        const bool any = statement.Fetch();
        statement.CloseCursor();
        return any ? 1 : 0;
    }
    return statement.RowsAffected();
}

void TKxResolver::AddKeyCondition(const TKxChangedRow& row, QStringList& where, QVariantList& values) const
{
    for (int at : m_key) {
        const TColumn& column = m_columns[at];
        // The old value is used, so a row whose key was edited is still found by the key it had
        // when read.
        const QVariant old = row.OldValue(column.Field);
        // IS NULL takes no parameter, which keeps `values` in step with the "?" marks.
        if (old.isNull()) {
            where << column.Quoted + QLatin1String(" IS NULL");
        } else {
            where << column.Quoted + QLatin1String(" = ?");
            values << old;
        }
    }
}

// Adds "COL = ?" with the original value, or "COL IS NULL". Memos and other
// blobs are compared too (the server compares their contents), so a memo
// another user changed meanwhile is caught like any other column.
static void ResolverAddOriginal(const QString& quotedName, const QVariant& old, QStringList& where, QVariantList& values)
{
    if (old.isNull()) {
        where << quotedName + QLatin1String(" IS NULL");
    } else {
        where << quotedName + QLatin1String(" = ?");
        values << old;
    }
}

void TKxResolver::ApplyInsert(const TKxChangedRow& row)
{
    // One byte per column marks which ones this row fills and keys m_insertTexts. Example: with
    // columns A, B, C and a row filling A and C, the key is 1,0,1 and the text is "INSERT INTO T
    // (A, C) VALUES (?, ?)".
    QByteArray filled(m_columns.size(), '\0');
    QVariantList values;
    values.reserve(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i) {
        QVariant value = row.NewValue(m_columns[i].Field);
        // A null new value is left out of the statement altogether instead of being written as
        // NULL.
        if (value.isNull())
            continue;
        filled[i] = 1;
        // Both loops walk the columns in the same order, so the values line up with the names.
        values << std::move(value);
    }
    if (values.isEmpty())
        throw EKxError(QStringLiteral("Registro sem valores para incluir em %1.").arg(m_table));
    auto text = m_insertTexts.constFind(filled);
    if (text == m_insertTexts.constEnd()) {
        QStringList names, marks;
        for (int i = 0; i < m_columns.size(); ++i) {
            if (!filled[i])
                continue;
            names << m_columns[i].Quoted;
            marks << QStringLiteral("?");
        }
        text = m_insertTexts.insert(filled, QLatin1String("INSERT INTO ") + m_table + QLatin1String(" (") +
                                                names.join(QLatin1String(", ")) + QLatin1String(") VALUES (") +
                                                marks.join(QLatin1String(", ")) + QLatin1Char(')'));
    }
    Run(text.value(), values);
}

void TKxResolver::ApplyUpdate(const TKxChangedRow& row)
{
    QStringList sets, where;
    QVariantList values, whereValues;
    // Only the changed columns of this table go into SET.
    for (const TColumn& column : m_columns) {
        if (!row.Changed(column.Field))
            continue;
        sets << column.Quoted + QLatin1String(" = ?");
        values << row.NewValue(column.Field);
    }
    if (sets.isEmpty())
        return;  // only columns of other tables changed
    // Without a key, every original value is matched.
    if (m_keyIsWholeRow) {
        for (const TColumn& column : m_columns)
            ResolverAddOriginal(column.Quoted, row.OldValue(column.Field), where, whereValues);
    } else {
        AddKeyCondition(row, where, whereValues);
        for (int i = 0; i < m_columns.size(); ++i) {
            const TColumn& column = m_columns[i];
            // Key columns are already matched by AddKeyCondition, so they are not added twice.
            if (m_key.contains(i) || !row.Changed(column.Field))
                continue;
            ResolverAddOriginal(column.Quoted, row.OldValue(column.Field), where, whereValues);
        }
    }
    const QString sql = QLatin1String("UPDATE ") + m_table + QLatin1String(" SET ") + sets.join(QLatin1String(", ")) +
                        QLatin1String(" WHERE ") + where.join(QLatin1String(" AND "));
    // The parameter order is the SET values first, then the WHERE values, as in the text. No row
    // affected means the key or an original value no longer matches.
    if (Run(sql, values + whereValues) == 0)
        throw EKxError(QStringLiteral("Registro não encontrado ou alterado por outro usuário."));
}

// Runs SELECT 1 on the key alone, through Run, so it is cached like the others.
bool TKxResolver::KeyExists(const TKxChangedRow& row)
{
    QStringList where;
    QVariantList values;
    AddKeyCondition(row, where, values);
    return Run(QLatin1String("SELECT 1 FROM ") + m_table + QLatin1String(" WHERE ") +
                   where.join(QLatin1String(" AND ")),
               values) > 0;
}

void TKxResolver::ApplyDelete(const TKxChangedRow& row)
{
    QStringList where;
    QVariantList values;
    if (!m_keyIsWholeRow)
        AddKeyCondition(row, where, values);
    // Unlike an update, a delete matches the original value of every non-key column, not only the
    // changed ones.
    for (int i = 0; i < m_columns.size(); ++i) {
        const TColumn& column = m_columns[i];
        if (m_key.contains(i))
            continue;
        ResolverAddOriginal(column.Quoted, row.OldValue(column.Field), where, values);
    }
    const QString sql = QLatin1String("DELETE FROM ") + m_table + QLatin1String(" WHERE ") +
                        where.join(QLatin1String(" AND "));
    if (Run(sql, values) > 0)
        return;
    // Nothing deleted: gone already (another user removed it) is fine; still
    // there means it was changed since it was read, and the delete did not happen.
    if (!m_keyIsWholeRow && KeyExists(row))
        throw EKxError(QStringLiteral("Registro alterado por outro usuário; a exclusão não foi feita."));
}

void TKxResolver::ApplyRow(TKxClientDataSet* dataSet, const TKxChangedRow& row)
{
    // Only the first row does work here.
    PrepareColumns(row, dataSet);
    switch (row.Kind()) {
    case ukInsert:
        ApplyInsert(row);
        break;
    case ukModify:
        ApplyUpdate(row);
        break;
    case ukDelete:
        ApplyDelete(row);
        break;
    }
    // Reached only on success; an exception leaves m_lastSql set.
    m_lastSql.clear();
}

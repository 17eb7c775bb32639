/*
 * Runs SQL with named parameters over a TKxConnection: each call turns ":NAME" markers into
 * positional ones, binds values from the map by name, and borrows a prepared statement from the
 * database, handing it back afterwards. TTransacaoPropria records whether it opened the
 * connection's transaction itself, so its commit, its rollback and its destructor touch only that
 * one.
 */
#include "kxsql.h"

#include "fbdatabase.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxvalues.h"

#include <QStringList>

namespace kxsql {

QVector<TRow> Select(TKxConnection* connection, const QString& sql, const QVariantMap& params)
{
    QStringList names;
    // `names` lists the parameters in marker order, so position i takes params[names[i]]; a name
    // missing from the map binds an invalid QVariant.
    const QString text = FbReplaceNamedParams(sql, &names);
    QVector<TRow> rows;
    connection->RunInTransaction(
        [&](TFbTransaction& transaction) {
            TFbDatabase& database = connection->Database();
            std::unique_ptr<TFbStatement> statement = database.TakeStatement(text, transaction);
            for (int i = 0; i < names.size(); ++i)
                statement->SetParam(i, params.value(names.at(i)));
            statement->Execute();
            while (statement->Fetch()) {
                TRow row;
                statement->TakeRow(row);
                rows.append(row);
            }
            // The statement goes back to the database only after a successful run; an exception
            // before this destroys it with its unique_ptr.
            database.KeepStatement(std::move(statement));
        },
        !connection->InTransaction());
    return rows;
}

qint64 Exec(TKxConnection* connection, const QString& sql, const QVariantMap& params)
{
    QStringList names;
    const QString text = FbReplaceNamedParams(sql, &names);
    qint64 affected = 0;
    connection->RunInTransaction([&](TFbTransaction& transaction) {
        TFbDatabase& database = connection->Database();
        std::unique_ptr<TFbStatement> statement = database.TakeStatement(text, transaction);
        for (int i = 0; i < names.size(); ++i)
            statement->SetParam(i, params.value(names.at(i)));
        statement->Execute();
        affected = statement->RowsAffected();
        database.KeepStatement(std::move(statement));
    });
    return affected;
}

QString Text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

qint64 Key(const QVariant& value)
{
    // A null key reads as 0.
    return value.isNull() ? 0 : value.toLongLong();
}

QString AgoraTexto(TKxConnection* connection)
{
    const QVector<TRow> rows = Select(connection, QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE"));
    QDateTime agora;
    // With no row, agora stays an invalid QDateTime and the answer is an empty string.
    if (!rows.isEmpty()) {
        const QVariant value = rows[0][0];
        agora = value.userType() == qMetaTypeId<TKxTimeStamp>() ? value.value<TKxTimeStamp>().ToDateTime()
                                                                 : value.toDateTime();
    }
    return agora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

TTransacaoPropria::TTransacaoPropria(TKxConnection* connection)
    : m_connection(connection)
{
    // With a transaction already open, m_propria stays false, and Commit, Rollback and the
    // destructor do nothing.
    if (!m_connection->InTransaction()) {
        m_connection->StartTransaction();
        m_propria = true;
    }
}

TTransacaoPropria::~TTransacaoPropria()
{
    // Does nothing after Commit; otherwise it undoes the transaction this object opened.
    Rollback();
}

void TTransacaoPropria::Commit()
{
    if (m_propria) {
        // Cleared before the call, so the destructor never ends the same transaction a second
        // time.
        m_propria = false;
        m_connection->Commit();
    }
}

void TTransacaoPropria::Rollback()
{
    if (m_propria) {
        m_propria = false;
        try {
            m_connection->Rollback();
        } catch (...) {
            // The failure that brought us here is the one to report.
        }
    }
}

} // namespace kxsql

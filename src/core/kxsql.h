#pragma once

#include "kxexception.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <type_traits>

class TKxConnection;

// Plain statements for every area: ":NAME" parameters bound from a map, and
// the rule for a transaction of its own that they share.
namespace kxsql {

using TRow = QVector<QVariant>;

QVector<TRow> Select(TKxConnection* connection, const QString& sql, const QVariantMap& params = {});
// Rows affected.
qint64 Exec(TKxConnection* connection, const QString& sql, const QVariantMap& params = {});
QString Text(const QVariant& value);
qint64 Key(const QVariant& value);
// The server's date and time as the history lines show it.
QString AgoraTexto(TKxConnection* connection);

// Starts a transaction only when none is open; commits or rolls back only the
// one it started, so that a caller's transaction is left to the caller.
class TTransacaoPropria final {
public:
    explicit TTransacaoPropria(TKxConnection* connection);
    ~TTransacaoPropria();
    TTransacaoPropria(const TTransacaoPropria&) = delete;
    TTransacaoPropria& operator=(const TTransacaoPropria&) = delete;
    void Commit();
    void Rollback();

private:
    TKxConnection* m_connection;
    bool m_propria = false;
};

// Runs one writing operation in a TTransacaoPropria: committed when it ends,
// rolled back when it raises; a refusal leaves as a plain EKxError.
template <class F>
auto Grava(TKxConnection* connection, F work) -> decltype(work())
{
    TTransacaoPropria tx(connection);
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            tx.Commit();
        } else {
            auto result = work();
            tx.Commit();
            return result;
        }
    } catch (const EKxError& e) {
        tx.Rollback();
        throw EKxError(e.Message());
    }
}

} // namespace kxsql

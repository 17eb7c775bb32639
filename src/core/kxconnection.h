#pragma once

#include "fbdatabase.h"
#include "fbtransaction.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVector>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

enum TKxServerType { KxConFireBiard = 0, KxConSQLServer = 1, KxConOracle = 2 };

// The one component through which the program reaches its database. The first
// connection created becomes the program-wide default connection; data sets,
// business objects and settings use it unless given another.
// Only Firebird is reached here: SQL Server and Oracle keep their settings and
// date patterns, and connecting to them is refused (their clients do not exist
// on this platform).
class TKxConnection : public QObject {
    Q_OBJECT
public:
    explicit TKxConnection(QObject* owner = nullptr);
    ~TKxConnection() override;

    static TKxConnection* GetDefault();         // creates an empty one when none exists
    static void SetDefault(TKxConnection* connection);

    bool Connected() const;
    void SetConnected(bool value);
    TKxServerType ServerType() const { return m_serverType; }
    void SetServerType(TKxServerType value);
    QString Server() const { return m_server; }
    void SetServer(const QString& value);
    QString DataBase() const { return m_dataBase; }
    void SetDataBase(const QString& value);
    QString UserName() const { return m_userName; }
    void SetUserName(const QString& value);
    QString Password() const { return m_password; }
    void SetPassword(const QString& value);

    // Date patterns for date literals written into SQL text.
    QString SQLDateFormat() const { return m_sqlDateFormat; }
    QString SQLShortDateFormat() const { return m_sqlShortDateFormat; }

    std::function<void(TKxConnection*)> OnConnected;
    std::function<void(TKxConnection*)> OnClose;

    void Open();
    void Close();
    void GetTableNames(QStringList& list, bool systemTables);

    // One explicit transaction at a time (read committed, wait). Commit runs the
    // actions registered with OnCommit (data sets merge their change logs then);
    // Rollback drops them, so the user's edits stay in memory to be retried.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    void OnCommit(QObject* context, std::function<void()> action);
    // Actions for when the open transaction rolls back instead (data sets
    // forget which rows it wrote); dropped at the commit. Nothing is kept
    // when no transaction is open.
    void OnRollback(QObject* context, std::function<void()> action);

    QVariant GetParameters(const QString& name);
    QDateTime DATETIME();
    QDate DATE();

    static qint64 GetDbId();
    static qint64 GetBaseGenerator();
    static void LoadDatabaseIds();
    // Keys cost no commit: the value comes from the caller's transaction when
    // one is open, else from a long-lived read-only one; a missing generator is
    // created once (in a transaction of its own) and then known to the connection.
    qint64 GenId(const QString& name, qint64 step);
    qint64 NextID(const QString& tableName, bool distributed);
    // `count` keys of a table taken in one call (one gen_id of `count`), in order.
    QVector<qint64> NextIDs(const QString& tableName, int count, bool distributed);

    // Driver access for the data layer. Attaches on first use.
    TFbDatabase& Database();
    // The explicit transaction when one is active, else nullptr.
    TFbTransaction* ActiveTransaction();
    // Runs `work` inside the explicit transaction, or inside a short transaction
    // of its own that commits when `work` returns and rolls back when it throws.
    void RunInTransaction(const std::function<void(TFbTransaction&)>& work, bool readOnly = false);

    TFbConnectParams ConnectParams() const;

private:
    struct CommitAction {
        QPointer<QObject> context;
        bool hasContext = false; // an action given without context always runs
        std::function<void()> action;
    };

    void RefuseForeignServer() const;
    void PrepareDriver();
    void EnsureGenerator(const QString& name);
    qint64 DistributedKey(const QString& tableName, qint64 raw);
    void EndKeyTransaction();
    static void RunCommitActions(QVector<CommitAction> actions);

    TKxServerType m_serverType = KxConFireBiard;
    QString m_server, m_dataBase, m_userName, m_password;
    QString m_sqlDateFormat, m_sqlShortDateFormat;
    std::unique_ptr<TFbDatabase> m_database;
    std::unique_ptr<TFbTransaction> m_transaction;
    // The transaction of a RunInTransaction without an explicit one, while its work runs.
    TFbTransaction* m_shortTransaction = nullptr;
    QVector<CommitAction> m_commitActions;
    QVector<CommitAction> m_rollbackActions;
    // Generators seen to exist on this attachment (upper case).
    QSet<QString> m_knownGenerators;
    // Read-only read-committed transaction that serves keys and reads outside any other.
    std::unique_ptr<TFbTransaction> m_keyTransaction;
};

TKxConnection* GetDefaultConnection();

// Transaction guard: `TKxTransacao tx(conexao); ...; tx.Commit();` — the
// destructor rolls back whatever was not committed.
class TKxTransacao {
public:
    explicit TKxTransacao(TKxConnection* connection = nullptr);
    ~TKxTransacao();
    void Commit();
    void Rollback();

private:
    TKxConnection* m_connection;
    bool m_open = false;
};

#pragma once

#include "kxexception.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <ibase.h>
#include <memory>

class TFbStatement;
class TFbTransaction;
struct TFbColumn;

// Where and as whom to attach. A blank Server opens Database in-process through
// the embedded engine; otherwise "Server:Database" is reached over the network
// (Server may carry a port: "host/3051").
struct TFbConnectParams {
    QString Server;
    QString Database;
    QString UserName;
    QString Password;
    QString Role;
    QString Charset = QStringLiteral("UTF8");
    // Forced writes asked of the database at attach or create: -1 leaves the
    // database's own setting, 0 turns them off, 1 on (owner or SYSDBA only).
    int ForcedWrites = -1;

    // "host:path", or the path alone when Server is blank.
    QString ConnectString() const;
};

// One attachment to a Firebird database through libfbclient.
class TFbDatabase {
public:
    TFbDatabase();
    ~TFbDatabase();
    TFbDatabase(const TFbDatabase&) = delete;
    TFbDatabase& operator=(const TFbDatabase&) = delete;

    // Throws EKxDatabaseError with a Portuguese message naming the database on
    // a bad path, a locked file, a refused login or a server that does not answer.
    void Attach(const TFbConnectParams& params);
    // Creates the database file (dialect 3, UTF8 default character set) and stays attached.
    void Create(const TFbConnectParams& params, int pageSize = 8192);
    void Detach();
    // Drops the attached database file (tests use it to clean up).
    void Drop();

    bool IsAttached() const { return m_handle != 0; }
    const TFbConnectParams& Params() const { return m_params; }
    isc_db_handle* Handle() { return &m_handle; }

    // Runs one statement without parameters or result (DDL) in its own transaction.
    void ExecuteImmediate(const QString& sql);

    // Statements kept prepared for this attachment, by their text: the look-ups a
    // document or a screen runs again for every row are prepared once. Take gives
    // the kept statement moved to `transaction`, or prepares a new one; Keep puts
    // it back with its cursor closed (statements that change metadata are never
    // kept). A statement being used is out of the cache, so the same text run
    // inside itself gets a second statement. Any metadata change through this
    // attachment, and detaching, drop them all.
    std::unique_ptr<TFbStatement> TakeStatement(const QString& sql, TFbTransaction& transaction);
    void KeepStatement(std::unique_ptr<TFbStatement> statement);
    void ClearStatements();
    int KeptStatementCount() const;
    // The columns of the statement kept for this text, without taking it;
    // nullptr when none is kept.
    const QVector<TFbColumn>* KeptColumns(const QString& sql) const;

private:
    struct TStatementCache;
    isc_db_handle m_handle = 0;
    TFbConnectParams m_params;
    std::unique_ptr<TStatementCache> m_statements;
};

// Builds the EKxDatabaseError of a failed call from its status vector. `context`
// is our Portuguese line put before the server's text, e.g. "Erro ao executar SQL";
// the failures users meet (conflicts, keys, connection) read in Portuguese
// instead (EKxDatabaseError::ComposeMessage).
[[noreturn]] void FbRaise(const ISC_STATUS* status, const QString& context);
// Throws when the status vector holds an error.
void FbCheck(const ISC_STATUS* status, const QString& context);

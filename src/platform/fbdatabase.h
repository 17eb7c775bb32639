#pragma once

#include "kxexception.h"

#include <QString>
#include <QStringList>

#include <ibase.h>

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
    TFbDatabase() = default;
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

private:
    isc_db_handle m_handle = 0;
    TFbConnectParams m_params;
};

// Builds the EKxDatabaseError of a failed call from its status vector. `context`
// is our Portuguese line put before the server's text, e.g. "Erro ao executar SQL";
// the failures users meet (conflicts, keys, connection) read in Portuguese
// instead (EKxDatabaseError::ComposeMessage).
[[noreturn]] void FbRaise(const ISC_STATUS* status, const QString& context);
// Throws when the status vector holds an error.
void FbCheck(const ISC_STATUS* status, const QString& context);

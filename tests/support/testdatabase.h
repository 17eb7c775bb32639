#pragma once

#include "kxconnection.h"

#include <QString>
#include <memory>
#include <vector>

// A fresh embedded database for one test: a copy of a template made once per
// run (and per set of schema scripts) from the program's own scripts, with a
// connection on it that becomes the default connection while the fixture lives.
class TKxTestDatabase {
public:
    TKxTestDatabase();
    ~TKxTestDatabase();
    TKxTestDatabase(const TKxTestDatabase&) = delete;
    TKxTestDatabase& operator=(const TKxTestDatabase&) = delete;

    QString Path() const { return m_path; }
    TKxConnection* Connection() const { return m_connection.get(); }
    // Another workstation on the same file: a second connection, owned by the fixture.
    TKxConnection* NewConnection();
    // Runs statements (DDL or rows) on the database, each committed.
    void Execute(const QStringList& statements);

    // Path of the template database, made on first call.
    static QString TemplatePath();
    // This test process's own folder (see KxTestIsolateProcess, testmain).
    static QString WorkDir();

private:
    QString m_path;
    std::unique_ptr<TKxConnection> m_connection;
    std::vector<std::unique_ptr<TKxConnection>> m_others;
};

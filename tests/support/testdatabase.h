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
    // This test process's own folder (see IsolateProcess); before that is
    // called, the run's folder.
    static QString WorkDir();
    // The folder every test process of the run shares (KOVA_TEST_DIR, else a
    // folder under the system's temporary folder): only the templates live there.
    static QString SharedDir();

    // Test processes run side by side (CTest shards, other programs): each
    // gets a folder of its own, under KOVA_TEST_DIR when set, else under the
    // system's temporary folder, and makes it its temporary folder (TMPDIR),
    // its data, configuration and cache folders (XDG_*) and its working
    // folder, so that nothing a test or the program writes under a fixed name
    // meets another process's file. Called before QApplication exists.
    static void IsolateProcess(const QString& programName);
    // Removes the process's folder; at the end of the run.
    static void EndProcess();

private:
    QString m_path;
    std::unique_ptr<TKxConnection> m_connection;
    std::vector<std::unique_ptr<TKxConnection>> m_others;
};

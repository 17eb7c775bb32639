#pragma once

#include "fbdatabase.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The database follows the program: the scripts under db/ (compiled into the
// program as resources) are applied in name order, each once, and recorded in
// the database. A missing embedded database is created from them.
class TKxSchema {
public:
    struct TScript {
        QString Name;
        QString Text;
    };

    // Names of every script the program carries, in the order they apply.
    static QStringList ScriptNames();
    // Creates the database file and applies every script. An embedded file is
    // built under a temporary name with forced writes off and renamed when
    // complete, so a failure or a crash never leaves a database behind; it ends
    // with forced writes on unless `forcedWrites` is false (test templates).
    static void CreateDatabase(const TFbConnectParams& params, bool forcedWrites = true);
    static void CreateDatabase(const TFbConnectParams& params, const QVector<TScript>& scripts, bool forcedWrites);
    // Applies the scripts not yet recorded in the attached database; returns how many ran.
    static int ApplyPending(TFbDatabase& database);
    // Attaches; when the embedded file is missing creates it first; then applies what is pending.
    static void EnsureDatabase(const TFbConnectParams& params);
    // The same, leaving `database` attached: the embedded engine keeps the file
    // open while an attachment holds it, so attachments made meanwhile are cheap.
    static void EnsureDatabase(const TFbConnectParams& params, TFbDatabase& database);

    // The scripts the program carries, in the order they apply.
    static QVector<TScript> Scripts();
    // Applies those of `scripts` not yet recorded, in the order given; returns how many ran.
    static int ApplyScripts(TFbDatabase& database, const QVector<TScript>& scripts);
    // Names recorded as applied in the attached database.
    static QStringList AppliedScripts(TFbDatabase& database);
    // Cuts a script into statements as isql does: ";" ends a statement, "SET TERM"
    // changes the terminator (for PSQL bodies), "--" and "/* */" comments are dropped.
    static QStringList SplitStatements(const QString& script);
};

#pragma once

#include "fbdatabase.h"

#include <QString>
#include <QStringList>

// The database follows the program: the scripts under db/ (compiled into the
// program as resources) are applied in name order, each once, and recorded in
// the database. A missing embedded database is created from them.
class TKxSchema {
public:
    // Names of every script the program carries, in the order they apply.
    static QStringList ScriptNames();
    // Creates the database file and applies every script.
    static void CreateDatabase(const TFbConnectParams& params);
    // Applies the scripts not yet recorded in the attached database; returns how many ran.
    static int ApplyPending(TFbDatabase& database);
    // Attaches; when the embedded file is missing creates it first; then applies what is pending.
    static void EnsureDatabase(const TFbConnectParams& params);
};

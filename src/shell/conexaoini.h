#pragma once

#include "kxconnection.h"

#include <QString>

// The connection settings of "kova.ini" (section "DB"): server, database,
// server kind, and the database login used before any user is logged in, kept
// in the program's reversible encoding, but for the password, which is kept
// encrypted under the installation's key (TCofreSegredos). A blank server
// means the embedded engine opens the database file in-process.

// Reads section "DB" into the connection, then ApplyServerDialect. The
// credentials are read only before the first login; afterwards the connection
// keeps those the login gave it. Without a database in the file the embedded
// database of TKovaIni::DefaultDatabasePath is used. A password the
// installation's key cannot open leaves the connection's empty, and with a
// server the user is told to type it again.
void LoadConnectionFromIni(TKxConnection* connection);
// Writes the five "DB" keys from the connection, each encoded (the password
// encrypted).
void SaveConnectionToIni(TKxConnection* connection);
// The dialect name of the run-time information and the data sets' dialect code
// from the connection's server kind.
void ApplyServerDialect(TKxConnection* connection);
// Shows the connection set-up form on the connection. False when the user
// chose "Finalizar": the program is to end without a login.
bool ShowConnectionForm(TKxConnection* connection);

// The name of a server kind as "kova.ini" keeps it ("KxConFireBiard", ...),
// and back; a name that is no server kind gives false.
QString KxServerTypeName(TKxServerType type);
bool KxServerTypeFromName(const QString& name, TKxServerType& type);

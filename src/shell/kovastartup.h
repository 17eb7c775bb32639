#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TFbDatabase;
class TKxConnection;
class TMain;

// The program's start-up after the application object exists, in its order:
// the installation's key of secrets (made at the first start), the main data
// module (its connection becomes the default connection), the database made
// or brought up to date, the login (switches honoured), the secrets still in
// an older form encrypted, the data modules registered for the start, and the
// main window, shown.
//
// Answers the main window, or nil when the login was refused or cancelled
// (the program then ends without showing any window). `connection` is the
// company connection to use (tests); nil: the main data module makes its own.
// The areas' screen libraries register their screens before this call.
TMain* KovaIniciaPrograma(TKxConnection* connection = nullptr);

// Makes or updates the embedded database the connection names; nothing on a
// server. Answers the attachment that did it, still attached (nil on a
// server): while it lives, the connection's own attachments do not make the
// engine open the file again. Freeing it detaches.
std::unique_ptr<TFbDatabase> KovaPreparaBanco(TKxConnection* connection);

// A data module that must exist as soon as a user is logged in: made right
// after the login in the order registered, and kept to the end of the run; a
// name registered again is replaced. The areas' own data modules are not
// registered: their accessors make them on first use, so that a start costs
// the same however many areas the program carries.
void KovaRegistraModuloDados(const QString& nome, std::function<void()> cria);

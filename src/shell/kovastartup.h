#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TKxConnection;
class TMain;

// The program's start-up after the application object exists, in its order:
// the main data module (its connection becomes the default connection), the
// database made or brought up to date, the login (switches honoured), the
// data modules of the areas, and the main window, shown.
//
// Answers the main window, or nil when the login was refused or cancelled
// (the program then ends without showing any window). `connection` is the
// company connection to use (tests); nil: the main data module makes its own.
// The areas' screen libraries register their screens before this call.
TMain* KovaIniciaPrograma(TKxConnection* connection = nullptr);

// Makes or updates the embedded database the connection names; nothing on a server.
void KovaPreparaBanco(TKxConnection* connection);

// The areas' data modules, made right after the login in the order their
// areas registered them, and kept to the end of the run. The screen libraries
// register theirs with their screens; a name registered again is replaced.
void KovaRegistraModuloDados(const QString& nome, std::function<void()> cria);

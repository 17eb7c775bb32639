#pragma once

#include <QString>

#include <functional>

// Passwords and keys the program once had built in. They are settings now,
// with the old values as defaults; none of them is ever written to a log.
class TShellSettings final {
public:
    // Where the values come from (the program's ini file); unset or answering
    // an empty text, the default holds.
    static std::function<QString(const QString& key)> Source;

    // Password given to a user whose password is entered blank ("quetzo").
    static QString SenhaPadrao();
    // Password of the database administrator "SYSDBA" on a server, and of the
    // login "ADMIN" with the embedded engine ("vortexlid").
    static QString SenhaAdministrador();

    // Keys read from Source.
    static const QString ChaveSenhaPadrao;         // "SenhaPadrao"
    static const QString ChaveSenhaAdministrador;  // "SenhaAdministrador"
};

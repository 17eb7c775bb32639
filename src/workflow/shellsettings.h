#pragma once

#include <QString>

#include <functional>

// Passwords and keys the program once had built in. They are settings now;
// none of them is ever written to a log. A secret that would be the same on
// every installation has no default: what needs it is refused until it is set.
class TShellSettings final {
public:
    // Where the values come from (the program's ini file); unset or answering
    // an empty text, the default holds.
    static std::function<QString(const QString& key)> Source;

    // Password given to a user whose password is entered blank ("quetzo").
    static QString SenhaPadrao();
    // Password of the database administrator "SYSDBA" on a server, which the
    // program replays to keep the users' server logins; empty until set.
    static QString SenhaAdministrador();

    // Keys read from Source.
    static const QString ChaveSenhaPadrao;         // "SenhaPadrao"
    static const QString ChaveSenhaAdministrador;  // "SenhaAdministrador"
};

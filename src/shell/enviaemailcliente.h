#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Sending through the user's own mail client: the desktop's mail handler
// (xdg-email) opens the client's compose window with the message filled in.
// The handler is started with an argument list, never through a shell.
class TEnviaEmailCliente {
public:
    // Result when no mail handler is installed.
    static constexpr int SemCliente = 30;

    // Starts the program and answers its exit code. The default runs it from
    // the PATH and waits (the caller may delete its files afterwards), and
    // answers SemCliente when it is not installed. Tests replace it.
    using TLauncher = std::function<int(const QString& program, const QStringList& arguments)>;
    static TLauncher Launcher;

    static QString Programa();
    // True when the desktop's mail handler is on the PATH.
    static bool ClienteDisponivel();

    // An address list as the user types it: each text up to the next ";",
    // trimmed; a final ";" opens no entry, two together make an empty one.
    static QStringList SeparaLista(const QString& lista);
    // The handler's arguments. Empty entries are left out; an entry that
    // would read as an option is refused.
    static QStringList Argumentos(const QString& para, const QString& cc, const QString& cco,
                                  const QString& assunto, const QString& mensagem, const QStringList& anexos);
    // Opens the compose window; answers the handler's exit code (0 success),
    // or SemCliente.
    static int EnviaEmail(const QString& para, const QString& cc, const QString& cco,
                          const QString& assunto, const QString& mensagem, const QStringList& anexos);
};

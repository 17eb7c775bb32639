#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// A page the program wrote (a comparison, a summary) opened in the desktop's
// browser. Only an existing local file is handed over, as a file address:
// never a command line.
class TAbreArquivoLocal final {
public:
    TAbreArquivoLocal() = delete;

    // Refused when the file does not exist; nothing is opened when the
    // desktop has no default browser (the user is told).
    static void Abre(const QString& caminho);

    // Where the addresses go; tests put a recorder in its place. Nil: the
    // desktop's opener.
    static std::function<bool(const QUrl& url)> AbreUrl;
};

#pragma once

#include <QString>

#include <functional>

// The file dialogs the fiscal list files ask for. The business side has no
// widgets: the screen side installs the real dialogs at start, tests install
// their own answer. An empty answer is a cancelled dialog, which is also what
// a program without screens gets.
class TEscolhaArquivo final {
public:
    // salvar: a save dialog (else an open dialog); nomeArquivo: the name offered.
    using TDialogo = std::function<QString(bool salvar, const QString& titulo, const QString& nomeArquivo)>;

    // Installs a dialog and answers the one it replaces.
    static TDialogo Instala(TDialogo dialogo);

    static QString Abrir(const QString& titulo, const QString& nomeArquivo);
    static QString Salvar(const QString& titulo, const QString& nomeArquivo);
};

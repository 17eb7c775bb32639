#pragma once

#include "checkacess.h"

#include <QHash>
#include <QString>

class QObject;

// Which controls of a screen each user sees: a node "Visibilidade" in the
// user's own settings of that screen (TEnvironmentPesist's row, kept in the
// database), one Boolean per control name. The settings follow the user to
// any workstation; they only ever hide controls.
class TVisibilidadeObjetos final {
public:
    static const QString Node;  // "Visibilidade"

    // The name a screen's settings go under: its objectName, or else its
    // class's name without the leading "T" (as the form base names it).
    static QString NomeFormulario(const QObject* form);

    // Every user's login with the user's key, by login.
    static TListaNomeChave Logins();

    static QHash<QString, bool> Carrega(qint64 idCooperador, const QString& formulario);
    // Keeps the user's choice for these controls of the screen, in one
    // transaction; the user's other settings of the screen stay as they are.
    static void Salva(qint64 idCooperador, const QString& formulario, const QHash<QString, bool>& visiveis);
};

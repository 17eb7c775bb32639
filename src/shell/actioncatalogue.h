#pragma once

#include <QString>
#include <QVector>

// What an action of the main data module does when executed.
enum class TTipoAcao {
    Modulo,      // top of the menu tree; no handler
    Grupo,       // a group of the menu tree; no handler
    Formulario,  // opens its screen through the form launcher
    Vazia,       // an empty handler
    Especial,    // work of its own (handlers in the main data module)
};

// One row of the action catalogue. Name is the activity's nickname.
struct TAcaoCatalogo {
    const char* Name;
    const char* Caption;    // empty: the activity's name is shown
    const char* FormClass;  // the screen's class, empty when none
    TTipoAcao Tipo;
    bool Visible;
    int Image;              // -1: none
};

// Every action of the program, screens built or not.
const QVector<TAcaoCatalogo>& CatalogoAcoes();
// Without regard to case; nil when the name is no action.
const TAcaoCatalogo* FindAcaoCatalogo(const QString& name);

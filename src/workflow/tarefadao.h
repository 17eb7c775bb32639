#pragma once

#include <QString>

// The statements of the task registers.
class TTarefaDAO final {
public:
    // Every task category, its key as "Código" and its description as "Descrição".
    static QString SqlCategoriaTarefa();
};

#pragma once

#include <QString>

// The statements of the CFOP register and its list file.
class TNaturezaOperacaoDAO final {
public:
    static QString GetSelectPorChave();
    static QString GetSelectTodos();
};

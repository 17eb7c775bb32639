#pragma once

#include <QString>

// The statements of the tax-situation register and its list file.
class TFatSitTributariaDAO final {
public:
    static QString GetSelectPorChave();
    static QString GetSelectTodos();
};

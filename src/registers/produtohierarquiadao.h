#pragma once

#include <QString>

// The statements over the product hierarchy levels.
class TProdutoHierarquiaDAO final {
public:
    TProdutoHierarquiaDAO() = delete;

    // Every level: "Código", HIERARQUIA, "Descrição".
    static QString SqlHierarquias();
};

#pragma once

#include <QString>

// What the hierarchy screen asks of the product hierarchy levels.
class TProdutoHierarquiaFacade final {
public:
    TProdutoHierarquiaFacade() = delete;

    static QString SqlHierarquias();
};

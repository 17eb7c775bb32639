#pragma once

#include <QString>

// Statements over the companies (ALLEMPRESAS).
class TEmpresaDAO final {
public:
    TEmpresaDAO() = delete;

    // The company's logo file (one column, logotipo); the company key goes
    // in the parameter :PK_EMPRESAS.
    static QString SqlLogotipo();
};

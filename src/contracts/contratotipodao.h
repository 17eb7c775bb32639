#pragma once

#include <QString>

// The queries of the contract types.
class TContratoTipoDAO final {
public:
    TContratoTipoDAO() = delete;

    // Every type, the key labelled "Código" and the description "Descrição".
    static QString GetSQLConsulta();
};

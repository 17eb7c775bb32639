#pragma once

#include "kxvalues.h"
#include "sqlcomando.h"

#include <QString>

// The statements over the ISS rates per municipality and service. Class
// functions only; every key travels as a bound parameter.
class TMunicipioProdutoDAO final {
public:
    TMunicipioProdutoDAO() = delete;

    // The rates of one municipality, for the search list ("Código" is the key).
    static TSqlComando GetSqlPesquisa(int municipio);
    static TSqlComando SqlAliquotaIss(int municipio, const QString& produto);
    // The municipality's rate for the service; 0 when it has no row.
    static TKxDecimal GetAliquotaIss(int municipio, const QString& produto);
};

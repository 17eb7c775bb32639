#pragma once

#include "sqlcomando.h"

// The statements of the release of notes to the outside fiscal program; every
// key and text is bound, never pasted.
class TFiscalDAO final {
public:
    TFiscalDAO() = delete;

    static TSqlComando GetSqlCentroCusto(int centroCusto);
    static TSqlComando GetSqlClassificacoes();
    static TSqlComando GetSqlCodigosServico(int empresa);
    static TSqlComando GetSqlSeries();
    static TSqlComando GetSqlLayout(int layout);
};

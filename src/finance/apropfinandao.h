#pragma once

#include "sqlcomando.h"

#include <QString>

// Statements over appropriations, their groups, cost centres, apportionment
// templates and alternative plans, for the registers, the apportionment
// frame and the cash flow by appropriation. They run nothing; every value
// from outside travels bound, and key lists are checked to be keys.
class TApropFinanDAO final {
public:
    TApropFinanDAO() = delete;

    static TSqlComando SqlListaApropriacoes();
    static TSqlComando SqlApropriacao(qint64 apropriacao);
    // The same with the parameter :PK_APROPFINAN left for the caller.
    static TSqlComando SqlApropriacaoParam();
    // Search list: "Código", "Descrição", Tipo, "ID".
    static TSqlComando SqlPesquisa();
    // Rows of an apportionment template: appropriation, cost centre, percentage.
    static TSqlComando SqlRateioCentroCusto(qint64 rateio);
    // Cost centres of the companies (keys separated by commas; blank = every
    // company), only the active ones when asked, by description.
    static TSqlComando SqlCentrosCusto(const QString& empresas, bool somenteAtivos);
    static TSqlComando SqlPlanos();
    static TSqlComando SqlGruposPlano(qint64 plano);
    // Appropriations whose code lies between the two (trimmed), by code.
    static TSqlComando SqlApropriacoesFaixa(const QString& primeiro, const QString& ultimo);
};

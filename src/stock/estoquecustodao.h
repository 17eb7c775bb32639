#pragma once

#include "kxvalues.h"
#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The statements over the average-cost history that the cost analyses read.
// Lists of operations and places are comma lists of keys; anything else in
// them is refused. Only the rows of the permanent valuation table ("PERM") are
// read. Callers reach them as TEstoqueDAO's.
class TEstoqueCustoDAO {
public:
    // The history rows of the company's products in a group range and date
    // range, with the product, its group and the movement's description;
    // only rows whose movement lies at one of the places when places are given.
    static TSqlComando SQLMovimentosPrecoMedio(int empresa, int grupoDe, int grupoAte, const QDate& dataDe,
                                               const QDate& dataAte, const QString& operacoes,
                                               const QString& locais);
    // The products of a group range (PK_PRODUTO, FK_GRUPOPROD, DESCRICAO of the
    // group, DESCRICAOPROD).
    static TSqlComando SQLProdutosPorGrupo(int grupoDe, int grupoAte);
    // The balance and its value after the latest history row up to the date
    // (among movements at the places when given); false, both 0, when none.
    static bool SaldoAnterior(int empresa, const QString& produto, const QDate& data, const QString& locais,
                              TKxDecimal& quantidade, TKxDecimal& valor);
};

#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The queries and numbering of the contract engine.
class TContratoManutencaoDAO final {
public:
    TContratoManutencaoDAO() = delete;

    // The next value of the company's contract-order generator
    // ("NEXTPEDIDOCONTRATO" + company) as six digits; takes no commit.
    static QString ProximoNumero(int empresa);
    // The active adjustment rows dated in the month of the company's
    // contracts, newest first: PK_CONTRATO, NUMEROCONTRATO, FK_CLIFOR, NOME,
    // PK_CONTRATOITEMREAJUSTE, DATAREAJUSTE, ATIVO.
    static TSqlComando GetSQLReajustesMes(int empresa, const QDate& primeiroDia, const QDate& ultimoDia);
    // DESCONTOMAXIMO of the product in the price table.
    static TSqlComando GetSQLTabelaPreco(int tabela, const QString& produto);
};

#pragma once

#include "sqlcomando.h"

#include <QString>

// The statements of the export kinds (CONTRATOEXPORTACAO) and of the values
// the documents take from the company database.
class TContratoExportacaoDAO final {
public:
    TContratoExportacaoDAO() = delete;

    // The kind's row when it is active.
    static TSqlComando SqlExportacaoAtiva(int tipo);
    // Switches one kind on or off.
    static TSqlComando SqlAtivaExportacao(int tipo, bool ativa);
    // Every kind, by its number.
    static TSqlComando SqlExportacoes();
    // The price of a product for a client (valor of FATPRECOCLIENTE).
    static TSqlComando SqlPrecoCliente(const QString& produto, qint64 cliente);
    // The description and weights of a product.
    static TSqlComando SqlProduto(const QString& produto);
    // The reference of a party.
    static TSqlComando SqlReferenciaCliFor(qint64 cliFor);
};

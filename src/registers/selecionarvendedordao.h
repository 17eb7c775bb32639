#pragma once

#include "sqlcomando.h"

// Statements of the portfolio transfer between sellers.
class TSelecionarVendedorDAO final {
public:
    TSelecionarVendedorDAO() = delete;

    // A seller's portfolio: its rows of FATVENDEDORCLIENTE.
    static TSqlComando SqlClientesVendedor(qint64 vendedor);
    // Every recorded portfolio transfer.
    static TSqlComando SqlTransferenciasCarteira();
};

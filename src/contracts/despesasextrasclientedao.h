#pragma once

#include "sqlcomando.h"

// Queries of the clients' extra expenses.
class TDespesasExtrasClienteDAO final {
public:
    TDespesasExtrasClienteDAO() = delete;

    // The register's search: every company's expenses, "código" returned.
    static TSqlComando SqlPesquisa();
};

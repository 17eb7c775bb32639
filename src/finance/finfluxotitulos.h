#pragma once

#include "sqlcomando.h"

#include <functional>

// What receivables and payables answer to the finance flows. Finance sits
// below both, so each installs its answers at start (InstalaFluxoContasReceber
// and InstalaFluxoContasPagar); a question nobody answered is refused with a
// clear message instead of being read as "no titles".
class TFinFluxoTitulos final {
public:
    TFinFluxoTitulos() = delete;

    using TSqlPorChave = std::function<TSqlComando(qint64)>;

    // The titles settled by a receipt (FINCRECDOCBAIXA key), every title column.
    static void InstalaTitulosBaixaReceber(TSqlPorChave sql);
    // The titles settled by a payment (FINCPAGDOCBAIXA key), every title column.
    static void InstalaTitulosBaixaPagar(TSqlPorChave sql);

    static TSqlComando SqlTitulosBaixaReceber(qint64 baixa);
    static TSqlComando SqlTitulosBaixaPagar(qint64 baixa);
};

#pragma once

#include "sqlcomando.h"

#include <QDate>

// The lists of billed outgoing notes whose receivables the reprocessing
// wizards cancel or make again.
class TFinanceiroNotaSaidaDAO final {
public:
    TFinanceiroNotaSaidaDAO() = delete;

    enum TOrdem { orId = 0, orNumero = 1, orEmissao = 2 };

    // Billed notes (status 2) of every company, newest key first.
    static TSqlComando SqlNotasFaturadas();
    // Billed notes of the session company generated between the dates (both
    // included), newest first in the chosen order.
    static TSqlComando SqlNotasFaturadasPeriodo(int empresa, const QDate& de, const QDate& ate, TOrdem ordem);
};

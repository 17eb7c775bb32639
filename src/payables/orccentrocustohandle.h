#pragma once

#include "kxvalues.h"

#include <QDate>

// The cost-centre budget hook of payments: every write-off reports to it the
// cost centres its title is spread over. The budget keeps nothing yet, so the
// realisation and its reversal change nothing; the hook is here so that a
// budget can be kept later without touching the write-off.
class TOrcCentroCustoHandle final {
public:
    TOrcCentroCustoHandle() = delete;

    // realiza: true after a payment, false when it is undone. Writes nothing
    // while no budget is kept.
    static void AtualizaOrcamento(qint64 titulo, bool realiza, const TKxDecimal& valorPago,
                                  const TKxDecimal& valorParcela, const QDate& dataPagamento);
};

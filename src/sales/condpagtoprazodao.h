#pragma once

#include <QString>

// Payment conditions by the length of their longest instalment, for the
// installations that let an order take no condition longer than its
// client's own.
class TCondPagtoPrazoDAO final {
public:
    TCondPagtoPrazoDAO() = delete;

    // Days of the condition's longest instalment; 0 for a condition without
    // instalment rows.
    static int PrazoMaximo(int condicao);
    // The look-up condition, over the conditions table, of the conditions
    // whose longest instalment is at most `dias`.
    static QString CondicoesAtePrazo(int dias);
};

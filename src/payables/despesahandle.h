#pragma once

#include "kxvalues.h"

class TDespesa;

// Sums over an expense's split.
class TDespesaHandle final {
public:
    TDespesaHandle() = delete;

    // The sum of the split rows, to the ten-thousandth.
    static TKxDecimal SomaRateio(TDespesa* despesa);
    // The part of the expense's value not yet split; 0 when the split
    // reaches or passes it. Read while the split is browsing (before a row
    // is added or edited); its current row is kept.
    static TKxDecimal ValorRestanteRateio(TDespesa* despesa);
};

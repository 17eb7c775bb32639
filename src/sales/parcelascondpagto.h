#pragma once

#include "kxvalues.h"

class TKxClientDataSet;

// The rules of a payment condition's instalment rows while they are typed:
// their totals, the evenly spread instalments the register generates, and the
// checks before the condition is saved. They work on the rows as listed (the
// detail set of the condition); nothing reaches the database here, so the
// condition's save writes rows and condition in one transaction.
class TParcelasCondPagto final {
public:
    TParcelasCondPagto() = delete;

    struct TTotais {
        TKxDecimal Total{0, 4};         // of every listed percentage
        TKxDecimal TotalSemAtual{0, 4}; // without the current row's
        TKxDecimal Falta{0, 4};         // 100 less the total
        int SomaDias = 0;               // of every listed row's days
    };
    // The current row stays current.
    static TTotais CalculaDiasPercent(TKxClientDataSet* parcelas);

    enum class TGeracao { Gerou, RateioCompleto };
    // Appends `quantidade` rows every `intervalo` days, counted on from the sum
    // of the listed rows' days, sharing what is left of 100 (the last row takes
    // the rounding remainder; all 0 on a split condition). `redefine` first
    // drops every listed row, so that saving the condition deletes them too.
    // Keeping the rows of a condition already at 100 adds nothing.
    static TGeracao GeraParcelas(TKxClientDataSet* parcelas, int quantidade, int intervalo, bool redefine,
                                 bool fracionada);

    enum class TValidacao { Valida, PercentualZero, TotalZeradoRecusado, TotalDiferente100 };
    // The checks before a condition that is not split is saved, in order: the
    // current row's whole percentage is not 0 (an empty list counts as 0); a
    // total of 0 only when the user confirms (asked here); otherwise a total
    // of exactly 100 (by the money mask).
    static TValidacao ValidaGravacao(TKxClientDataSet* parcelas);
};

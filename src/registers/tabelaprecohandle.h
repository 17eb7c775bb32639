#pragma once

#include "kxvalues.h"

#include <QString>

// The checks of a typed price against the tolerances of the product's row
// in a price table, and the readjustment of a group's prices. Order items,
// their release and note items ask these. Class functions only; a product
// without a row in the table is free of every limit.
class TTabelaPrecoHandle final {
public:
    TTabelaPrecoHandle() = delete;

    // Not below the table's price less the larger of ToleranciaMin and
    // DescontoMaximo (rounded to cents).
    static bool PrecoDentroToleranciaMinima(int tabela, const QString& produto, const TKxDecimal& preco);
    // Not above the row's list price plus ToleranciaMax.
    static bool PrecoDentroToleranciaMaxima(int tabela, const QString& produto, const TKxDecimal& preco);
    // The discount is above the row's DescontoMaximo; a maximum of 0 is no limit.
    static bool DescontoAcimaMaximo(int tabela, const QString& produto, const TKxDecimal& desconto);
    // Every price of the group in the table times (1 + percent / 100), all
    // rows in one transaction (the caller's, or one of its own).
    static void ReajustaPrecosGrupo(int tabela, int grupo, const TKxDecimal& percentual);
};

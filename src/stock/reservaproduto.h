#pragma once

#include "kxvalues.h"

#include <QString>

// Reservations of products per stock place, as the database keeps them from
// the reservation items.
class TReservaProduto {
public:
    // Quantity still reserved at the place; place 0 or less sums every place.
    static TKxDecimal QtdReservada(const QString& produto, int local);
};

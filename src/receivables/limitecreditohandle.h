#pragma once

#include "kxvalues.h"
#include "sqlcomando.h"

// The credit check a sale passes before it is released: the client's available
// credit must cover the sale's total.
class TLimiteCreditoHandle final {
public:
    TLimiteCreditoHandle() = delete;

    // Returns when the available credit covers the sale; otherwise raises a
    // refusal with the client's limit, used and available credit and the sale.
    static void VerificaLimiteCredito(int empresa, qint64 cliente, const TKxDecimal& totalVenda);

    // Distinct received cheques still held (in hand, deposited, returned) that
    // paid titles of the client in the company, with their value.
    static TSqlComando SqlChequesRetidos(int empresa, qint64 cliente);
};

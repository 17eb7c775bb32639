#pragma once

#include <QString>

// The rules of the stock places register that do not depend on a screen:
// when a place or one of its products may go, and the one default place a
// product has in a company. Each runs its own small query on the default
// connection, inside whatever transaction the caller has open.
class TLocalEstoque {
public:
    // Refusals of the register, as the users know them.
    static QString MensagemExclusaoLocal();
    static QString MensagemExclusaoProduto();
    // The product register says the same when a second default place is marked.
    static QString MensagemEstoquePadrao();

    // Whether any movement, of any product, was ever posted at the place: its
    // balances and history would be left without their place.
    static bool ExisteMovimento(int local);

    // The place, other than `local`, where the product is already the default
    // one within the company; 0 when none. The stock engine takes the first
    // default place it finds, so a second one would make the choice arbitrary.
    static int OutroEstoquePadrao(const QString& produto, int empresa, int local);
};

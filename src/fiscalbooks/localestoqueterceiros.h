#pragma once

#include "sqlcomando.h"

#include <optional>

// The mark of a stock place for the inventory book: 0 "Em Terceiros" (the
// company's goods held by third parties), 1 "De Terceiros" (third parties'
// goods at the company), 2 "Proprio"; the stock movement book keeps 3 to 5.
// A place without a mark holds own goods.
class TLocalEstoqueTerceiros final {
public:
    TLocalEstoqueTerceiros() = delete;
    static std::optional<int> Tipo(int local);
    // Sets the mark at once, in a transaction of its own (or the caller's).
    static void Marca(int local, int tipo);
    // Marks a place for the stock movement book (3 to 5). A place marked for
    // the inventory book keeps its mark: the call is refused.
    static void MarcaMovimentacao(int local, int tipo);
    // The company's stock places, by description.
    static TSqlComando SqlLocais(int empresa);
};

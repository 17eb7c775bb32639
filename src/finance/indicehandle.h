#pragma once

#include <QDate>

class TIndice;
class TItemPedidoNota;
class TPedidoNota;

// Prices of orders expressed in an economic index become money when the order
// is billed: the index value of the billing date multiplies them.
class TIndiceHandle final {
public:
    TIndiceHandle() = delete;

    // Reads the index's value dated exactly on `data` (none when the index or
    // that day's value is missing). When it is above 0, the item of key
    // `itemKey` among `itensNota` gets its unit price (and so its value) and
    // unit discount multiplied, and `nota`, when given, its discount and
    // financial charge values (kept as percentages of the goods, so they are
    // recomputed from the multiplied values), freight, insurance and other
    // expenses. Either object may be null; nothing changes without an index.
    static void ConverteIndice(TItemPedidoNota* itensNota, TPedidoNota* nota, int itemKey, const QDate& data,
                               TIndice* indice);
};

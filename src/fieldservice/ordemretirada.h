#pragma once

#include <QString>

class TKxPrinterText;

// The withdrawal order "O.R.E." of an equipment return on its pre-printed
// form of 88 lines: the contract's client and delivery place at the top, one
// line per returned machine or accessory from line 17, the note number of the
// return's entry order and the remark at the foot. The pre-withdrawal order
// lists instead what is still out with the client under the return's
// contract. Item lines that do not fit (26 a page) go on a new page with the
// header; the footer texts go on the last page.
class TOrdemRetirada final {
public:
    static constexpr int Linhas = 88;
    static constexpr int PrimeiraLinhaItem = 17;
    static constexpr int UltimaLinhaItem = 42;

    // Prints the page(s) of the return; False when there was nothing to print.
    static bool ImprimeORE(TKxPrinterText& impressora, qint64 entrada, bool preORE);
    // The number of the note of an order; "0" when the order has none.
    static QString NumeroNotaPedido(qint64 pedido);
};

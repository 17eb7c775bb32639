#pragma once

#include "kxvalues.h"

#include <QString>

#include <functional>
#include <memory>

class TItemPedidoNota;

// The tax engine as an order or note item sees it: made for the current item
// and its free-zone (ZFM) discount, it computes and writes the item's rates,
// tax situations and tax row, and is then dropped. The tax area installs its
// engine at start; without one an item cannot compute its taxes.
class TCalculoImpostosItem {
public:
    using TFabrica = std::function<std::unique_ptr<TCalculoImpostosItem>(TItemPedidoNota* item,
                                                                        const TKxDecimal& descontoZfm)>;

    virtual ~TCalculoImpostosItem() = default;
    virtual void Calcula() = 0;

    // An empty factory removes the engine (tests put back what they found).
    static void InstalaFabrica(TFabrica fabrica);
    static const TFabrica& Fabrica();

    static const QString MsgIndisponivel;
};

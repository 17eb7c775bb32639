#pragma once

#include "pedidonotacomissaohandle.h"

class TPedidoNota;

// What the order and note screens ask of the order/note processes, as class
// methods. The note facades build on it.
class TPedidoNotaFacade {
public:
    TPedidoNotaFacade() = delete;

    // The salesmen's commissions of the order or note worked out again.
    static void CalculaComissoes(TPedidoNota& pedidoNota) { TPedidoNotaComissaoHandle::CalculaComissoes(pedidoNota); }
};

#pragma once

// What the order and note screens ask of the order/note processes, as class
// methods. The note facades build on it.
class TPedidoNotaFacade {
public:
    TPedidoNotaFacade() = delete;
};

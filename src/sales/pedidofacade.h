#pragma once

#include "pedidonotafacade.h"

// What order screens of both directions share; adds nothing of its own yet.
class TPedidoFacade : public TPedidoNotaFacade {
public:
    TPedidoFacade() = delete;
};

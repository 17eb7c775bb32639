#pragma once

#include "pedidonotafacade.h"
#include "sqlcomando.h"

// What the note screens, incoming and outgoing, ask of the note queries.
class TNotaFacade : public TPedidoNotaFacade {
public:
    TNotaFacade() = delete;

    // The outgoing-note items that returned an incoming-note item.
    static TSqlComando SqlItensDevolvidos(int pkItem);
};

#pragma once

#include "custompatch.h"

// Temporary orders of the fiscal receipt: those with a note become orders of
// a note; those with neither note nor receipt are deleted with their items.
class TPatchApagarPedidosTemporariosRF final : public TCustomPatch {
public:
    TPatchApagarPedidosTemporariosRF();
    void Executa() override;
};

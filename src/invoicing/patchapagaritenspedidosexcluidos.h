#pragma once

#include "custompatch.h"

// Deletes the order items whose order no longer exists.
class TPatchApagarItensPedidosExcluidos final : public TCustomPatch {
public:
    TPatchApagarItensPedidosExcluidos();
    void Executa() override;
};

#pragma once

#include "custompatch.h"

// Gives every stock movement its product's stock unit.
class TPatchCorrigeUnidadeMovEstoque final : public TCustomPatch {
public:
    TPatchCorrigeUnidadeMovEstoque();
    void Executa() override;
};

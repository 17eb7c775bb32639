#pragma once

#include "custompatch.h"

// Names, in the description of each stock movement of an internal control,
// the control it came from.
class TPatchAtribuirCIMovEstoque final : public TCustomPatch {
public:
    TPatchAtribuirCIMovEstoque();
    void Executa() override;
};

#pragma once

#include "custompatch.h"

// Internal stock controls without a time get "00:00".
class TPatchAtribueHoraControleInterno final : public TCustomPatch {
public:
    TPatchAtribueHoraControleInterno();
    void Executa() override;
};

#pragma once

#include "custompatch.h"

// Copies the supplier advances into the client advances as kind "P" (the
// supplier ones stay), and marks the client advances without a kind as "R".
// A copy already made is not made again.
class TPatchAjusteFinAdiantamento final : public TCustomPatch {
public:
    TPatchAjusteFinAdiantamento();
    void Executa() override;
};

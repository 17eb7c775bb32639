#pragma once

#include "custompatch.h"

// Rebuilds the balance rows of each bank account from its live movements
// (situation neither 3 nor 4), one account at a time.
class TPatchAjusteFinContaCorrenteSaldo final : public TCustomPatch {
public:
    TPatchAjusteFinContaCorrenteSaldo();
    void Executa() override;
};

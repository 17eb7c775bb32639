#pragma once

#include "custompatch.h"

// Rebuilds the bank balances from the movements and posts, per account whose
// rebuilt balance differs from the one saved in the day's balance file, one
// adjustment movement that brings it back to the saved balance.
class TPatchCorrigeSaldoMovCtaCorr final : public TCustomPatch {
public:
    TPatchCorrigeSaldoMovCtaCorr();
    void Executa() override;
};

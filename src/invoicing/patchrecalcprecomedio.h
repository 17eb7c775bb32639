#pragma once

#include "custompatch.h"

// Posts again the average costs that incoming notes posted, after putting
// right the unit price of entry items that have none.
class TPatchRecalcPrecoMedio final : public TCustomPatch {
public:
    TPatchRecalcPrecoMedio();
    void Executa() override;
};

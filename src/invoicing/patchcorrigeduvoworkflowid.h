#pragma once

#include "custompatch.h"

// Gives a fresh workflow number to every report category and stored query
// that repeats the number of the row before it.
class TPatchCorrigeDUVOWorkFLowID final : public TCustomPatch {
public:
    TPatchCorrigeDUVOWorkFLowID();
    void Executa() override;
};

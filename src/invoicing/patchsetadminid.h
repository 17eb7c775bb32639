#pragma once

#include "custompatch.h"

// Moves the administrator's user key from 0 to -1.
class TPatchSetAdminID final : public TCustomPatch {
public:
    TPatchSetAdminID();
    void Executa() override;
};

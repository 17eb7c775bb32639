#pragma once

#include "custompatch.h"

// Rebuilds the apportionment of the bank movements paid by cheque, from
// 01/11/2005 to today, from the payables each cheque paid.
class TPatchRecalcRateioApropriacao final : public TCustomPatch {
public:
    TPatchRecalcRateioApropriacao();
    void Executa() override;
};

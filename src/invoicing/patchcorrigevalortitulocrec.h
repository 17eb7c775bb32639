#pragma once

#include "custompatch.h"

// Puts back the value of the open receivable titles of services whose ISS
// was taken from it, and spreads the value over their apportionment rows.
class TPatchCorrigeValorTituloCRec final : public TCustomPatch {
public:
    TPatchCorrigeValorTituloCRec();
    void Executa() override;
};

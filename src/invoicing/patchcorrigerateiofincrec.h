#pragma once

#include "custompatch.h"

// Rebuilds the apportionment of the receivable titles of outgoing notes
// issued from 01/08/2004 from the cost centres of the notes' order items.
class TPatchCorrigeRateioFinCRec final : public TCustomPatch {
public:
    TPatchCorrigeRateioFinCRec();
    void Executa() override;
};

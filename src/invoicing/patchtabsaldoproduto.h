#pragma once

#include "custompatch.h"

// Rebuilds stock balances and average costs by deleting the movements (of
// the product given, or those after 15/11/2016) and inserting them again,
// keys included: the database rebuilds the balances from the inserts, and
// the average costs are posted again here, in the same transaction.
class TPatchTabSaldoProduto final : public TCustomPatch {
public:
    TPatchTabSaldoProduto();
    void Executa() override;
};

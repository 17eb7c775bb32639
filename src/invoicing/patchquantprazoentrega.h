#pragma once

#include "custompatch.h"

// Spreads again the delivered quantity of each entry order item whose
// delivery deadlines disagree with it.
class TPatchQuantPrazoEntrega final : public TCustomPatch {
public:
    TPatchQuantPrazoEntrega();
    void Executa() override;
};

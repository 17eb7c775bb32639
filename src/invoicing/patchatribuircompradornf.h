#pragma once

#include "custompatch.h"

// Gives each entry order without a buyer the buyer of an order its note served.
class TPatchAtribuirCompradorNF final : public TCustomPatch {
public:
    TPatchAtribuirCompradorNF();
    void Executa() override;
};

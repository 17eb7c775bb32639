#pragma once

#include "custompatch.h"

// Orders whose number begins with "TMP" become orders of a note ("N").
class TPatchSetFldPedidoNota final : public TCustomPatch {
public:
    TPatchSetFldPedidoNota();
    void Executa() override;
};

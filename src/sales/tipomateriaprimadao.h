#pragma once

#include "sqlcomando.h"

// The statements of the raw-material types.
class TTipoMateriaPrimaDAO final {
public:
    TTipoMateriaPrimaDAO() = delete;

    // Every type: PK_TIPOMATERIAPRIMA as Codigo and Descricao.
    static TSqlComando SqlTiposMateriaPrima();
};

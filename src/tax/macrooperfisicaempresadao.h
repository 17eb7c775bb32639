#pragma once

#include "sqlcomando.h"

#include <QString>

// The statements over the physical operation per company and formula. The
// company and the formula travel as bound parameters.
class TMacroOperFisicaEmpresaDAO final {
public:
    TMacroOperFisicaEmpresaDAO() = delete;

    // The rows of one company for one formula ("Código" is the key; the
    // operation comes once more as FK_OPERFISICA).
    static TSqlComando GetSelectPorFormulaEmpresa(int empresa, const QString& formula);
};

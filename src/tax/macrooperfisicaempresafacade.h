#pragma once

#include "sqlcomando.h"

#include <QString>

// What the formula screen and the return-note handling ask about the
// physical operation a company uses for a formula.
class TMacroOperFisicaEmpresaFacade final {
public:
    TMacroOperFisicaEmpresaFacade() = delete;

    static TSqlComando GetSelectPorFormulaEmpresa(int empresa, const QString& formula);
    // The company's operation for the formula; empty when it has none.
    static void GetOperFisica(int empresa, const QString& formula, QString& operFisica);
};

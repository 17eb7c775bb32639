/*
 * Builds the select of one company's physical-operation rows for a fiscal formula, joining the
 * company register for the company name, with both keys bound as parameters.
 */
#include "macrooperfisicaempresadao.h"

TSqlComando TMacroOperFisicaEmpresaDAO::GetSelectPorFormulaEmpresa(int empresa, const QString& formula)
{
    // FK_OPERFISICA comes a second time unaliased so the facade can find it by that name.
    return {QStringLiteral("SELECT FOFE.PK_MACROOPERFISICAEMPRESA AS \"Código\", FOFE.FK_EMPRESA AS \"Empresa\", "
                           "EMP.NOMEEMPRESA AS \"Nome\", FOFE.FK_MACRO AS \"Fórmula Fiscal\", "
                           "FOFE.FK_OPERFISICA AS \"Operação Física\", FOFE.FK_OPERFISICA "
                           "FROM FATMACROOPERFISICAEMPRESA FOFE "
                           "INNER JOIN ALLEMPRESAS EMP ON EMP.PK_EMPRESAS = FOFE.FK_EMPRESA "
                           "WHERE FOFE.FK_MACRO = :FORMULA AND EMP.PK_EMPRESAS = :EMPRESA"),
            {{QStringLiteral("FORMULA"), formula}, {QStringLiteral("EMPRESA"), empresa}}};
}

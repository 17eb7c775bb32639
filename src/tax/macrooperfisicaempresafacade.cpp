/*
 * Passes the DAO's select through and reads from it the one operation a company uses for a
 * formula.
 */
#include "macrooperfisicaempresafacade.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "macrooperfisicaempresadao.h"

TSqlComando TMacroOperFisicaEmpresaFacade::GetSelectPorFormulaEmpresa(int empresa, const QString& formula)
{
    return TMacroOperFisicaEmpresaDAO::GetSelectPorFormulaEmpresa(empresa, formula);
}

void TMacroOperFisicaEmpresaFacade::GetOperFisica(int empresa, const QString& formula, QString& operFisica)
{
    // Cleared first, so no row or a null operation leaves the output empty; only the first row is
    // read.
    operFisica.clear();
    std::unique_ptr<TKxDataSet> query = GetSelectPorFormulaEmpresa(empresa, formula).CriaQuery();
    query->Open();
    if (query->IsEmpty())
        return;
    TKxField* field = query->FieldByName(QStringLiteral("FK_OPERFISICA"));
    if (!field->IsNull())
        operFisica = field->AsString();
}

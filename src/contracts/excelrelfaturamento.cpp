/*
 * Captions the contract billing summary sheet after the base initialisation.
 */
#include "excelrelfaturamento.h"

void TExcelRelFaturamento::Inicializa()
{
    TExcelDataSetHandle::Inicializa();
    SetCaption(QStringLiteral("Relsumo de Faturamento"));
}

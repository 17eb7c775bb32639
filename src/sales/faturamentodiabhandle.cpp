/*
 * Builds the by-day statement and runs the shared pass grouped by base date, keeping one row per
 * date, kind and note.
 */
#include "faturamentodiabhandle.h"

#include "faturamentofacade.h"

void TFaturamentoDiaBHandle::Processa(int empresa, bool pedido, const QDate& dataInicial, const QDate& dataFinal, bool vendedor,
                  bool canceladas, const QString& operacoes)
{
    Calcula(TFaturamentoFacade::SqlFaturamentoDia(empresa, vendedor, dataInicial, dataFinal, pedido, canceladas,
                                                  operacoes),
            TAgrupamento::Dia, pedido, vendedor);
}

/*
 * Builds the client statement with the product added to the sort after the client name. It then
 * runs the shared pass in analytic mode, where every item counts toward the totals and keeps its
 * own billed, cancelled and net values.
 */
#include "faturamentoclienteanaliticobhandle.h"

#include "faturamentofacade.h"

void TFaturamentoClienteAnaliticoBHandle::Processa(int empresa, int cliente, const QDate& dataInicial, const QDate& dataFinal, int produtoFinal,
                  bool vendedor, bool pedido, bool canceladas, bool todosClientes, const QString& operacoes)
{
    Calcula(TFaturamentoFacade::SqlFaturamentoCliente(empresa, QString::number(cliente), dataInicial, dataFinal,
                                                      QString::number(produtoFinal), vendedor, pedido, canceladas,
                                                      todosClientes, true, operacoes),
            TAgrupamento::ClienteAnalitico, pedido, vendedor);
}

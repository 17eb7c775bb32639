/*
 * Builds the client statement sorted by client name, kind and note, and runs the shared pass by
 * client, which keeps one row per note and adds each note's grand total once.
 */
#include "faturamentoclientebhandle.h"

#include "faturamentofacade.h"

void TFaturamentoClienteBHandle::Processa(int empresa, int cliente, const QDate& dataInicial, const QDate& dataFinal, int produtoFinal,
                  bool vendedor, bool pedido, bool canceladas, bool todosClientes, const QString& operacoes)
{
    Calcula(TFaturamentoFacade::SqlFaturamentoCliente(empresa, QString::number(cliente), dataInicial, dataFinal,
                                                      QString::number(produtoFinal), vendedor, pedido, canceladas,
                                                      todosClientes, false, operacoes),
            TAgrupamento::Cliente, pedido, vendedor);
}

/*
 * Builds the product statement for the code range and runs the shared pass by product; pedido and
 * vendedor are handed to the facade in its own parameter order.
 */
#include "faturamentoprodutobhandle.h"

#include "faturamentofacade.h"

void TFaturamentoProdutoBHandle::Processa(int empresa, const QString& produtoInicial, const QDate& dataInicial, const QDate& dataFinal,
                  const QString& produtoFinal, bool pedido, bool vendedor, bool canceladas,
                  const QString& operacoes)
{
    Calcula(TFaturamentoFacade::SqlFaturamentoProduto(empresa, produtoInicial, dataInicial, dataFinal, produtoFinal,
                                                      vendedor, pedido, canceladas, operacoes),
            TAgrupamento::Produto, pedido, vendedor);
}

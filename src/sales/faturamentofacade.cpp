/*
 * Fixes the kind code for each billing statement and forwards everything else to the data access
 * class, so callers never pass the code themselves.
 */
#include "faturamentofacade.h"

#include "faturamentodao.h"

TSqlComando TFaturamentoFacade::SqlOperacoes()
{
    return TFaturamentoDAO::SqlOperacoes();
}

TSqlComando TFaturamentoFacade::SqlFaturamentoCliente(int empresa, const QString& cliente, const QDate& dataInicial,
                                                      const QDate& dataFinal, const QString& produtoFinal,
                                                      bool vendedor, bool pedido, bool canceladas,
                                                      bool todosClientes, bool ordenarProduto,
                                                      const QString& operacoes)
{
    // Kind "3": the client key goes in as the code and is parsed there; ordenarProduto adds the
    // product to the sort after the client name.
    return TFaturamentoDAO::SqlFaturamento(empresa, QStringLiteral("3"), dataInicial, dataFinal, cliente,
                                           produtoFinal, vendedor, pedido, canceladas, todosClientes,
                                           ordenarProduto, operacoes);
}

TSqlComando TFaturamentoFacade::SqlFaturamentoProduto(int empresa, const QString& produtoInicial,
                                                      const QDate& dataInicial, const QDate& dataFinal,
                                                      const QString& produtoFinal, bool vendedor, bool pedido,
                                                      bool canceladas, const QString& operacoes)
{
    // Kind "7": the all-clients and product-sort flags are passed false, since the statement reads
    // them only for the client kind.
    return TFaturamentoDAO::SqlFaturamento(empresa, QStringLiteral("7"), dataInicial, dataFinal, produtoInicial,
                                           produtoFinal, vendedor, pedido, canceladas, false, false, operacoes);
}

TSqlComando TFaturamentoFacade::SqlFaturamentoDia(int empresa, bool vendedor, const QDate& dataInicial,
                                                  const QDate& dataFinal, bool pedido, bool canceladas,
                                                  const QString& operacoes)
{
    // The empty kind selects the by-day statement; with no code and no final product, neither a
    // client nor a product filter is added.
    return TFaturamentoDAO::SqlFaturamento(empresa, QString(), dataInicial, dataFinal, QString(), QString(),
                                           vendedor, pedido, canceladas, false, false, operacoes);
}

/*
 * Declares the static entry points the report handles call to get their statements, each mapped to
 * one kind of the data access class.
 */
#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The door the billing report computations use: the billing statement with
// its kind fixed.
class TFaturamentoFacade final {
public:
    // No instances: every member is static.
    TFaturamentoFacade() = delete;

    static TSqlComando SqlOperacoes();
    static TSqlComando SqlFaturamentoCliente(int empresa, const QString& cliente, const QDate& dataInicial,
                                             const QDate& dataFinal, const QString& produtoFinal, bool vendedor,
                                             bool pedido, bool canceladas, bool todosClientes, bool ordenarProduto,
                                             const QString& operacoes);
    static TSqlComando SqlFaturamentoProduto(int empresa, const QString& produtoInicial, const QDate& dataInicial,
                                             const QDate& dataFinal, const QString& produtoFinal, bool vendedor,
                                             bool pedido, bool canceladas, const QString& operacoes);
    // By day; vendedor and pedido come in a different order than in the client call.
    static TSqlComando SqlFaturamentoDia(int empresa, bool vendedor, const QDate& dataInicial, const QDate& dataFinal,
                                         bool pedido, bool canceladas, const QString& operacoes);
};

#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The statements of the billing analysis: the outgoing operations to choose
// from, and the note items billed (and, on request, cancelled) in a period.
class TFaturamentoDAO final {
public:
    TFaturamentoDAO() = delete;

    static TSqlComando SqlOperacoes();
    // `tipo` is "3" (by client), "7" (by product) or empty (by day). `codigo` is
    // the client key (kind "3") or the first product code (kind "7");
    // `operacoes` a comma-separated list of operation keys, or empty for all.
    // A list that is not made of integers is refused.
    static TSqlComando SqlFaturamento(int empresa, const QString& tipo, const QDate& dataInicial,
                                      const QDate& dataFinal, const QString& codigo, const QString& produtoFinal,
                                      bool vendedor, bool pedido, bool canceladas, bool todosClientes,
                                      bool ordenarProduto, const QString& operacoes);

    // The operation list rewritten from its integers; refuses anything else.
    static QString ListaInteiros(const QString& lista);
};

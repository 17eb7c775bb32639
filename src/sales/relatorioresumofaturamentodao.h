#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// Statements of the billing summary: what the session company billed per
// product through the receivable instalments of its outgoing notes. Each item
// takes, of every instalment in the period, the instalment's share of the
// note's total. The dates and the company travel as parameters.
class TRelatorioResumoFaturamentoDAO final {
public:
    TRelatorioResumoFaturamentoDAO() = delete;

    // Which instalments count.
    enum TFiltro { fiContratos = 0, fiPedidosNotas = 1, fiTodos = 2 };

    static QString SQLProdutos();
    // One row per item and instalment: QUANTIDADE, VLRUNITARIO, FK_PEDIDONOTA,
    // FK_PRODUTO, PK_ITEMPEDIDONOTA and TOTAL (unit value times the share).
    static TSqlComando SQLItensFaturados(int filtro, bool porVencimento, const QDate& inicio, const QDate& fim);
    // Per product: HIERARQUIA (the product's level code, null without one),
    // PK_PRODUTO, DESCRICAO and TOTAL (the accounting value times the share).
    static TSqlComando SQLResumoHierarquia(int filtro, bool porVencimento, const QDate& inicio, const QDate& fim);
    // Every hierarchy level, ordered by its code.
    static QString SQLHierarquias();
};

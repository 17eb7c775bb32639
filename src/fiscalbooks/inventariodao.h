#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The statements of the fiscal books over stock: the inventory book P7 of a
// date, the stock movement book P3 of a period, and the counts of a company's
// stock places with their counted items.
class TInventarioDao final {
public:
    // The counts whose stock place belongs to the company, in the status
    // given: key as "ID", DESCRICAO and the generation date as "Data Geração".
    static QString GetSqlContagens(int empresa, int status);
    // The items of one count: product, first responsible, first count date
    // and the three counts, in the order they were entered.
    static QString GetSqlItensContagem(int contagem);

    // One row per product of an inventory group, active on the date, and
    // stock place of the company: its balance and average cost on the date
    // and the place's third-party mark (TIPO, null when none).
    static TSqlComando GetSqlModeloP7(int empresa, const QDate& data);
    // The stock movements of the period, by internal control and by notes,
    // of the products of the groups listed (comma-separated codes, "0" for
    // the products without one) or, without a list, of the product range.
    static TSqlComando GetSqlModeloP3(int empresa, const QString& produtoInicial, const QString& grupos,
                                      const QString& produtoFinal, const QDate& dataFinal, const QDate& dataInicial);
};

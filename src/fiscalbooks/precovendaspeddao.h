#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The reads of the monthly sale prices for SPED, for the session company.
class TPrecoVendaSpedDao final {
public:
    TPrecoVendaSpedDao() = delete;
    // The highest unit price of the product in the month's issued sales whose
    // CFOP updates this price; 0 when there is none.
    static double MaiorPrecoVenda(const QString& produto, const QDate& mes);
    // The key of the product's price row of the month; 0 when none.
    static int PrecoExistente(const QString& produto, const QDate& mes);
    // Every product, or the one given.
    static TSqlComando SqlProdutos(const QString& produto);
};

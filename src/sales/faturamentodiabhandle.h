#pragma once

#include "faturamentobhandle.h"

// Billing against cancellations per base date: one row per note, valued by the
// note's grand total.
class TFaturamentoDiaBHandle final : public TFaturamentoBHandle {
public:
    void Processa(int empresa, bool pedido, const QDate& dataInicial, const QDate& dataFinal, bool vendedor,
                  bool canceladas, const QString& operacoes);
};

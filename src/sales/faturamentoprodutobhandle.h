#pragma once

#include "faturamentobhandle.h"

// Billing against cancellations per product: one row per product and note, the
// note's first item valued, quantities summed.
class TFaturamentoProdutoBHandle final : public TFaturamentoBHandle {
public:
    void Processa(int empresa, const QString& produtoInicial, const QDate& dataInicial, const QDate& dataFinal,
                  const QString& produtoFinal, bool pedido, bool vendedor, bool canceladas,
                  const QString& operacoes);
};

#pragma once

#include "faturamentobhandle.h"

// Billing against cancellations per client: one row per note, valued by the
// note's grand total.
class TFaturamentoClienteBHandle final : public TFaturamentoBHandle {
public:
    void Processa(int empresa, int cliente, const QDate& dataInicial, const QDate& dataFinal, int produtoFinal,
                  bool vendedor, bool pedido, bool canceladas, bool todosClientes, const QString& operacoes);
};

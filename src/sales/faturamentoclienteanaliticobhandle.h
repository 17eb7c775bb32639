#pragma once

#include "faturamentobhandle.h"

// Billing against cancellations per client, item by item: every row keeps its
// own billed, cancelled and net value and quantity.
class TFaturamentoClienteAnaliticoBHandle final : public TFaturamentoBHandle {
public:
    void Processa(int empresa, int cliente, const QDate& dataInicial, const QDate& dataFinal, int produtoFinal,
                  bool vendedor, bool pedido, bool canceladas, bool todosClientes, const QString& operacoes);
};

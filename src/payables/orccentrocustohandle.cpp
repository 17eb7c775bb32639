#include "orccentrocustohandle.h"

void TOrcCentroCustoHandle::AtualizaOrcamento(qint64 titulo, bool realiza, const TKxDecimal& valorPago,
                                              const TKxDecimal& valorParcela, const QDate& dataPagamento)
{
    // No cost-centre budget is kept yet, so the realisation and its reversal
    // have nothing to change; reading the title's apportionment rows for them
    // would only cost every write-off a query.
    Q_UNUSED(titulo);
    Q_UNUSED(realiza);
    Q_UNUSED(valorPago);
    Q_UNUSED(valorParcela);
    Q_UNUSED(dataPagamento);
}

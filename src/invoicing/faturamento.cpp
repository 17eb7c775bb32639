#include "faturamento.h"

#include "notasaidahandle.h"

#include "nota.h"
#include "pedidonota.h"
#include "pedidonotatotais.h"

void InstalaFaturamento()
{
    TPedidoNotaTotais::Hooks.AcumulaIR = [](TPedidoNota* pedidoNota) {
        if (auto* nota = qobject_cast<TNota*>(pedidoNota))
            TNotaSaidaHandle::GravaImpostoRendaAcum(nota);
    };
}

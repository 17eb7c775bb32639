#include "fluxocontasreceber.h"

#include "crecdao.h"
#include "finfluxotitulos.h"

void InstalaFluxoContasReceber()
{
    TFinFluxoTitulos::InstalaTitulosBaixaReceber([](qint64 baixa) { return TCRecDAO::SqlTitulosDaBaixa(baixa); });
}

#include "fluxocontaspagar.h"

#include "cpagdao.h"
#include "finfluxotitulos.h"

void InstalaFluxoContasPagar()
{
    TFinFluxoTitulos::InstalaTitulosBaixaPagar([](qint64 baixa) { return TCPagDAO::SqlTitulosDaBaixa(baixa); });
}

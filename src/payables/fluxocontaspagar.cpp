#include "fluxocontaspagar.h"

#include "cpagdao.h"
#include "finfluxotitulos.h"

void InstalaFluxoContasPagar()
{
    TFinFluxoTitulos::InstalaTitulosBaixaPagar([](qint64 baixa) { return TCPagDAO::SqlTitulosDaBaixa(baixa); });
    TFinFluxoTitulos::InstalaFluxoApropriacaoPagar([](const TFinFluxoTitulos::TFiltroFluxo& f) {
        return TCPagDAO::SqlFluxoApropriacao(f.Empresas, f.Contas, f.SaldoSimples, f.ExcluiCobranca, f.Plano,
                                         f.APartirDeHoje, f.AnteriorAHoje, f.PorMes, f.DataIni, f.DataFim,
                                         f.CentrosCusto);
    });
}

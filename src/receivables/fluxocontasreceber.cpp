#include "fluxocontasreceber.h"

#include "crecdao.h"
#include "finfluxotitulos.h"

void InstalaFluxoContasReceber()
{
    TFinFluxoTitulos::InstalaTitulosBaixaReceber([](qint64 baixa) { return TCRecDAO::SqlTitulosDaBaixa(baixa); });
    TFinFluxoTitulos::InstalaFluxoApropriacaoReceber([](const TFinFluxoTitulos::TFiltroFluxo& f) {
        return TCRecDAO::SqlFluxoApropriacao(f.Empresas, f.Contas, f.SaldoSimples, f.ExcluiCobranca, f.Plano,
                                         f.APartirDeHoje, f.AnteriorAHoje, f.PorMes, f.DataIni, f.DataFim,
                                         f.CentrosCusto);
    });
}

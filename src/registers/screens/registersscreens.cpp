#include "registersscreens.h"

#include "consultawssettings.h"
#include "kovaini.h"
#include "frmclassfiscal.h"
#include "frmlicencaquimica.h"
#include "manclifor.h"
#include "manestado.h"
#include "manferiados.h"
#include "manfiltros.h"
#include "manmunicipios.h"
#include "manpais.h"
#include "manproduto.h"
#include "manregioes.h"
#include "mantabrateiocc.h"
#include "screenregistry.h"

void RegisterRegistersScreens()
{
    // The look-up services' addresses live in "kova.ini", which the headless side cannot reach.
    TConsultaWsSettings::Source = [](const QString& key) { return TKovaIni::ReadValue(TConsultaWsSettings::Secao, key); };
    TScreenRegistry::Register<TFrmClassFiscal>();
    TScreenRegistry::Register<TManEstado>();
    TScreenRegistry::Register<TManPais>();
    TScreenRegistry::Register<TManMunicipios>();
    TScreenRegistry::Register<TManRegioes>();
    TScreenRegistry::Register<TmanFeriados>();
    TScreenRegistry::Register<TManTabRateioCC>();
    TScreenRegistry::Register<TManProduto>();
    TScreenRegistry::Register<TManCliFor>();
    TScreenRegistry::Register<TFrmLicencaQuimica>();
    TScreenRegistry::Register<TManFiltros>();
}

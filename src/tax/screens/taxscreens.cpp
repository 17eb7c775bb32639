#include "taxscreens.h"

#include "calcimpostosfaturamento.h"
#include "dmcom.h"
#include "dmfatfis.h"
#include "frmmunicipioproduto.h"
#include "kovastartup.h"
#include "manserienota.h"
#include "screenregistry.h"

void RegisterTaxScreens()
{
    InstalaCalculoImpostos();
    KovaRegistraModuloDados(QStringLiteral("DmCom"), [] { DmCom(); });
    KovaRegistraModuloDados(QStringLiteral("DmFatFis"), [] { DmFatFis(); });
    TScreenRegistry::Register<TManSerieNota>();
    TScreenRegistry::Register<TfrmMunicipioProduto>();
}

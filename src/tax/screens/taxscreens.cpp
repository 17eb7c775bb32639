#include "taxscreens.h"

#include "dmcom.h"
#include "dmfatfis.h"
#include "frmmunicipioproduto.h"
#include "kovastartup.h"
#include "manserienota.h"
#include "screenregistry.h"

void RegisterTaxScreens()
{
    KovaRegistraModuloDados(QStringLiteral("DmCom"), [] { DmCom(); });
    KovaRegistraModuloDados(QStringLiteral("DmFatFis"), [] { DmFatFis(); });
    TScreenRegistry::Register<TManSerieNota>();
    TScreenRegistry::Register<TfrmMunicipioProduto>();
}

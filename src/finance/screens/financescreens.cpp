#include "financescreens.h"

#include "dmbco.h"
#include "dmcom.h"
#include "dmfin.h"
#include "dmfinmovctacorr.h"
#include "kovastartup.h"
#include "mancalcjuros.h"
#include "screenregistry.h"

void RegisterFinanceScreens()
{
    KovaRegistraModuloDados(QStringLiteral("DmFin"), [] { DmFin(); });
    KovaRegistraModuloDados(QStringLiteral("DmCom"), [] { DmCom(); });
    KovaRegistraModuloDados(QStringLiteral("DmBco"), [] { DmBco(); });
    KovaRegistraModuloDados(QStringLiteral("dmFinMovCtaCorr"), [] { DmFinMovCtaCorr(); });
    TScreenRegistry::Register<TmanCalcJuros>();
}

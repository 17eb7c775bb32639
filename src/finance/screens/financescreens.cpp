#include "financescreens.h"

#include "dmbco.h"
#include "dmcom.h"
#include "dmfin.h"
#include "dmfinmovctacorr.h"
#include "kovastartup.h"
#include "managenciabancaria.h"
#include "manapropfinan.h"
#include "manapropfinangrupo.h"
#include "manbanco.h"
#include "mancalcjuros.h"
#include "mancentrocusto.h"
#include "mancontascorrentes.h"
#include "screenregistry.h"

void RegisterFinanceScreens()
{
    KovaRegistraModuloDados(QStringLiteral("DmFin"), [] { DmFin(); });
    KovaRegistraModuloDados(QStringLiteral("DmCom"), [] { DmCom(); });
    KovaRegistraModuloDados(QStringLiteral("DmBco"), [] { DmBco(); });
    KovaRegistraModuloDados(QStringLiteral("dmFinMovCtaCorr"), [] { DmFinMovCtaCorr(); });
    TScreenRegistry::Register<TmanCalcJuros>();
    TScreenRegistry::Register<TManBanco>();
    TScreenRegistry::Register<TManAgenciaBancaria>();
    TScreenRegistry::Register<TManContasCorrentes>();
    TScreenRegistry::Register<TManCentroCusto>();
    TScreenRegistry::Register<TmanApropFinan>();
    TScreenRegistry::Register<TmanApropFinanGrupo>();
}

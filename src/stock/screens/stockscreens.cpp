#include "stockscreens.h"

#include "dmestoq.h"
#include "frmitemosarvoreproduto.h"
#include "frmsimulacaonecessidadematprima.h"
#include "kovastartup.h"
#include "manlocalestoque.h"
#include "manoperacaofisica.h"
#include "screenregistry.h"

void RegisterStockScreens()
{
    KovaRegistraModuloDados(QStringLiteral("dmEstoq"), [] { DmEstoq(); });
    TScreenRegistry::Register<TManOperacaoFisica>();
    TScreenRegistry::Register<TManLocalEstoque>();
    TScreenRegistry::Register<TFrmSimulacaoNecessidadeMatPrima>();
    TScreenRegistry::Register<TFrmItemOSArvoreProduto>();
}

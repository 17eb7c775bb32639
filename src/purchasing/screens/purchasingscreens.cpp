#include "purchasingscreens.h"

#include "frmgerarsc.h"
#include "frmsc.h"
#include "pedidoentradaimpressao.h"
#include "screenregistry.h"

void RegisterPurchasingScreens()
{
    TScreenRegistry::Register<TFrmGerarSC>();
    TScreenRegistry::Register<TFrmSc>();
    InstalaPedidoEntradaImpressao(std::make_unique<TPedidoEntradaImpressaoLayout>());
}

#include "purchasingscreens.h"

#include "frmgerarsc.h"
#include "screenregistry.h"

void RegisterPurchasingScreens()
{
    TScreenRegistry::Register<TFrmGerarSC>();
}

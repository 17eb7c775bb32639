#include "integrationscreens.h"

#include "frmexportacaosci.h"
#include "screenregistry.h"

void RegisterIntegrationScreens()
{
    TScreenRegistry::Register<TFrmExportacaoSCI>();
}

#include "fiscalbooksscreens.h"

#include "frmconfiguracaoterceirosnnf.h"
#include "frmmodelop7nnf.h"
#include "screenregistry.h"

void RegisterFiscalbooksScreens()
{
    TScreenRegistry::Register<TFrmModeloP7NNF>();
    TScreenRegistry::Register<TFrmConfiguracaoTerceirosNNF>();
}

#include "integrationscreens.h"

#include "frmcliimpnnf.h"
#include "frmclicontatoimpnnf.h"
#include "frmconfimpclinnf.h"
#include "frmexportacaosci.h"
#include "frmexporprodedi.h"
#include "frmexportaclientefornecedor.h"
#include "frmexportaclientessci.h"
#include "frmimportatitulosnnf.h"
#include "frmliberacaofiscallayoutedi.h"
#include "frmpadroesimportpedidonota.h"
#include "frmpedidonotaimportnnf.h"
#include "frmprodimpnnf.h"
#include "frmprodutoimport.h"
#include "screenregistry.h"

void RegisterIntegrationScreens()
{
    TScreenRegistry::Register<TFrmExportacaoSCI>();
    TScreenRegistry::Register<TfrmProdImpNNF>();
    TScreenRegistry::Register<TfrmCliImpNNF>();
    TScreenRegistry::Register<TfrmCliContatoImpNNF>();
    TScreenRegistry::Register<TfrmConfImpCliNNF>();
    TScreenRegistry::Register<TfrmExportaClienteFornecedor>();
    TScreenRegistry::Register<TFrmExportaClientesSCI>();
    TScreenRegistry::Register<TFrmImportaTitulosNNF>();
    TScreenRegistry::Register<TFrmPedidoNotaImportNNF>();
    TScreenRegistry::Register<TFrmPadroesImportPedidoNota>();
    TScreenRegistry::Register<TFrmProdutoImport>();
    TScreenRegistry::Register<TFrmExporProdEdi>();
    TScreenRegistry::Register<TFrmLiberacaoFiscalLayoutEdi>();
}

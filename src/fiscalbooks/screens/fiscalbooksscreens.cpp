#include "fiscalbooksscreens.h"

#include "frmliberacaocontabil.h"
#include "frmliberacaofiscalgerartexto.h"
#include "frmliberacaofiscalgerartextoavancado.h"
#include "manmalhacontabil.h"
#include "frmconfiguracaoterceirosnnf.h"
#include "frmmodelop7nnf.h"
#include "frmspedfiscal.h"
#include "frmspedpiscofinsnnf.h"
#include "frmexportacaonfp.h"
#include "frmconfiguracaolocalestoquennf.h"
#include "frmibptax.h"
#include "frmmodelop3nnf.h"
#include "frmprecovendasped.h"
#include "frmregistrofci.h"
#include "frmsintegrannf.h"
#include "frmtabelacest.h"
#include "frmecf.h"
#include "frmecfimportacao.h"
#include "frmecflista.h"
#include "frmmaparesumoecf.h"
#include "frmpdvconsulta.h"
#include "frmreducaoz.h"
#include "screenregistry.h"

void RegisterFiscalbooksScreens()
{
    TScreenRegistry::Register<TManMalhaContabil>();
    TScreenRegistry::Register<TManMalhaEstoque>();
    TScreenRegistry::Register<TFrmModeloP7NNF>();
    TScreenRegistry::Register<TFrmConfiguracaoTerceirosNNF>();
    TScreenRegistry::Register<TfrmLibCtbe>();
    TScreenRegistry::Register<TFrmLiberacaoFiscalGerarTexto>();
    TScreenRegistry::Register<TFrmLiberacaoFiscalGerarTextoAvancado>();
    TScreenRegistry::Register<TFrmSpedFiscal>();
    TScreenRegistry::Register<TFrmSpedPisCofinsNNF>();
    TScreenRegistry::Register<TFrmIbptax>();
    TScreenRegistry::Register<TFrmExportacaoNFP>();
    TScreenRegistry::Register<TFrmTabelaCest>();
    TScreenRegistry::Register<TFrmPrecoVendaSped>();
    TScreenRegistry::Register<TFrmRegistroFci>();
    TScreenRegistry::Register<TfrmSintegraNNF>();
    TScreenRegistry::Register<TFrmModeloP3NNF>();
    TScreenRegistry::Register<TFrmConfiguracaoLocalEstoqueNNF>();
    TScreenRegistry::Register<TFrmECF>();
    TScreenRegistry::Register<TfrmECFImportacao>();
    TScreenRegistry::Register<TFrmECFLista>();
    TScreenRegistry::Register<TFrmMapaResumoECF>();
    TScreenRegistry::Register<TfrmPDVConsulta>();
    TScreenRegistry::Register<TFrmReducaoZ>();
}

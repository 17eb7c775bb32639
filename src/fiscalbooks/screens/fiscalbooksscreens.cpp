#include "fiscalbooksscreens.h"

#include "frmliberacaocontabil.h"
#include "frmliberacaofiscalgerartexto.h"
#include "frmliberacaofiscalgerartextoavancado.h"
#include "manmalhacontabil.h"
#include "frmconfiguracaoterceirosnnf.h"
#include "frmmodelop7nnf.h"
#include "frmspedfiscal.h"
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
    TScreenRegistry::Register<TFrmECF>();
    TScreenRegistry::Register<TfrmECFImportacao>();
    TScreenRegistry::Register<TFrmECFLista>();
    TScreenRegistry::Register<TFrmMapaResumoECF>();
    TScreenRegistry::Register<TfrmPDVConsulta>();
    TScreenRegistry::Register<TFrmReducaoZ>();
}

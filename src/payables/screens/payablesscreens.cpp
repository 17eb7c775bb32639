#include "payablesscreens.h"

#include "mancpag.h"
#include "mancpagdocbaixa.h"
#include "frmdespesa.h"
#include "frmdespesagerartitulonnf.h"
#include "frmfintipodoc.h"
#include "frmrelatorioroyalties.h"
#include "frmroyaltiesinfonnf.h"
#include "manfinpreferencia.h"
#include "manfollowuphistorico.h"
#include "manreceitasdespesas.h"
#include "screenregistry.h"
#include "procemissaochequecopia.h"
#include "procemissaocheque.h"
#include "manlayoutcheque.h"
#include "mancpagauto.h"
#include "proccpagbaixalote.h"
#include "proclibpagto.h"

void RegisterPayablesScreens()
{
    TScreenRegistry::Register<TmanCPag>();
    TScreenRegistry::Register<TmanCPagDocBaixa>();
    TScreenRegistry::Register<TmanFollowUpHistorico>();
    TScreenRegistry::Register<TManReceitasDespesas>();
    TScreenRegistry::Register<TFrmFinTipoDoc>();
    TScreenRegistry::Register<TmanFinPreferencia>();
    TScreenRegistry::Register<TFrmDespesa>();
    TScreenRegistry::Register<TFrmDespesaGerarTituloNNF>();
    TScreenRegistry::Register<TfrmRoyaltiesInfoNNF>();
    TScreenRegistry::Register<TFrmRelatorioRoyalties>();
    TScreenRegistry::Register<TprocEmissaoChequeCopia>();
    TScreenRegistry::Register<TprocEmissaoCheque>();
    TScreenRegistry::Register<TmanLayoutCheque>();
    TScreenRegistry::Register<TProcCPagBaixaLote>();
    TScreenRegistry::Register<TprocLibPagto>();
    TScreenRegistry::Register<TmanCPagAuto>();
}

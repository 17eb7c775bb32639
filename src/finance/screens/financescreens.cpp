#include "financescreens.h"

#include "managenciabancaria.h"
#include "manapropfinan.h"
#include "manapropfinangrupo.h"
#include "manbanco.h"
#include "mancalcjuros.h"
#include "mancentrocusto.h"
#include "mancheque.h"
#include "mancontascorrentes.h"
#include "manindice.h"
#include "manmovctacorr.h"
#include "mantransferectacorr.h"
#include "procconciliacao.h"
#include "frmvlrindice1.h"
#include "procbordero.h"
#include "procfluxo.h"
#include "screenregistry.h"
#include "formlauncher.h"
#include "freeboletoimagem.h"
#include "frmfreeboletoimg.h"
#include "frmfechamentosistema.h"
#include "manaplic.h"
#include "manaplictipo.h"
#include "maninstrucaocobranca.h"
#include "frmdistlucnnf.h"
#include "frmfindistluc.h"
#include "frmfinplano.h"
#include "frmfluxoapropriacaonnf.h"
#include "frmrelatorioindiceacumulado.h"

void RegisterFinanceScreens()
{
    TScreenRegistry::Register<TmanCalcJuros>();
    TScreenRegistry::Register<TManBanco>();
    TScreenRegistry::Register<TManAgenciaBancaria>();
    TScreenRegistry::Register<TManContasCorrentes>();
    TScreenRegistry::Register<TManCentroCusto>();
    TScreenRegistry::Register<TmanApropFinan>();
    TScreenRegistry::Register<TmanApropFinanGrupo>();
    TScreenRegistry::Register<TprocBordero>();
    TScreenRegistry::Register<TprocFluxo>();
    TScreenRegistry::Register<TManCheque>();
    TScreenRegistry::Register<TManIndice>();
    TScreenRegistry::Register<TFrmVlrIndice1>();
    TScreenRegistry::Register<TmanMovCtaCorr>();
    TScreenRegistry::Register<TFrmFechamentoSistema>();
    TScreenRegistry::Register<TmanAplicTipo>();
    TScreenRegistry::Register<TmanAplic>();
    TScreenRegistry::Register<TmanTransfereCtaCorr>();
    TScreenRegistry::Register<TprocConciliacao>();
    TScreenRegistry::Register<TmanInstrucaoCobranca>();
    TScreenRegistry::Register<TfrmFinDistLuc>();
    TScreenRegistry::Register<TFrmFinPlano>();
    TScreenRegistry::Register<TFrmDistLucNNF>();
    TScreenRegistry::Register<TFrmFluxoApropriacaoNNF>();
    TScreenRegistry::Register<TfrmRelatorioIndiceAcumulado>();
    // The slips' preview, for the flows that draw slips headless.
    TFreeBoletoImagem::SetVisualizador([](TFreeBoletoImagem& boletos) {
        TfrmFreeBoletoImg janela(&boletos, KxMainWindow());
        janela.Prepara();
        KxExecModal(&janela);
    });
}

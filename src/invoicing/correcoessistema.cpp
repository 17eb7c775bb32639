#include "correcoessistema.h"

#include "patchajustefinadiantamento.h"
#include "patchajustefincontacorrentesaldo.h"
#include "patchapagaritenspedidosexcluidos.h"
#include "patchapagarpedidostemporariosrf.h"
#include "patchatribuehoracontroleinterno.h"
#include "patchatribuircompradornf.h"
#include "patchatribuircimovestoque.h"
#include "patchcorrigeduvoworkflowid.h"
#include "patchcorrigerateiofincrec.h"
#include "patchcorrigesaldomovctacorr.h"
#include "patchcorrigeunidademovestoque.h"
#include "patchcorrigevalortitulocrec.h"
#include "patchmanager.h"
#include "patchquantprazoentrega.h"
#include "patchrecalcprecomedio.h"
#include "patchrecalcprecomediopordata.h"
#include "patchrecalcrateioapropriacao.h"
#include "patchrecalcsaldocontcorr.h"
#include "patchsetadminid.h"
#include "patchsalvasaldomovctacorr.h"
#include "patchsetfldpedidonota.h"
#include "patchtabsaldoproduto.h"

void RegistraCorrecoesSistema()
{
    if (TPatchManager::PatchCount() > 0)
        return;
    TPatchManager::RegistraPatch<TPatchQuantPrazoEntrega>();
    TPatchManager::RegistraPatch<TPatchTabSaldoProduto>();
    TPatchManager::RegistraPatch<TPatchSetAdminID>();
    TPatchManager::RegistraPatch<TPatchSetFldPedidoNota>();
    TPatchManager::RegistraPatch<TPatchRecalcPrecoMedio>();
    TPatchManager::RegistraPatch<TPatchRecalcPrecoMedioPorData>();
    TPatchManager::RegistraPatch<TPatchCorrigeValorTituloCRec>();
    TPatchManager::RegistraPatch<TPatchCorrigeUnidadeMovEstoque>();
    TPatchManager::RegistraPatch<TPatchCorrigeRateioFinCRec>();
    TPatchManager::RegistraPatch<TPatchAtribueHoraControleInterno>();
    TPatchManager::RegistraPatch<TPatchCorrigeDUVOWorkFLowID>();
    TPatchManager::RegistraPatch<TPatchAtribuirCompradorNF>();
    TPatchManager::RegistraPatch<TPatchAtribuirCIMovEstoque>();
    TPatchManager::RegistraPatch<TPatchRecalcSaldoContCorr>();
    TPatchManager::RegistraPatch<TPatchSalvaSaldoMovCtaCorr>();
    TPatchManager::RegistraPatch<TPatchCorrigeSaldoMovCtaCorr>();
    TPatchManager::RegistraPatch<TPatchAjusteFinContaCorrenteSaldo>();
    TPatchManager::RegistraPatch<TPatchAjusteFinAdiantamento>();
    TPatchManager::RegistraPatch<TPatchApagarPedidosTemporariosRF>();
    TPatchManager::RegistraPatch<TPatchApagarItensPedidosExcluidos>();
    TPatchManager::RegistraPatch<TPatchRecalcRateioApropriacao>();
}

#include "correcoessistema.h"

#include "patchapagaritenspedidosexcluidos.h"
#include "patchapagarpedidostemporariosrf.h"
#include "patchatribuehoracontroleinterno.h"
#include "patchatribuircimovestoque.h"
#include "patchcorrigeduvoworkflowid.h"
#include "patchmanager.h"
#include "patchrecalcprecomediopordata.h"
#include "patchrecalcsaldocontcorr.h"
#include "patchsetadminid.h"
#include "patchsetfldpedidonota.h"
#include "patchtabsaldoproduto.h"

void RegistraCorrecoesSistema()
{
    if (TPatchManager::PatchCount() > 0)
        return;
    TPatchManager::RegistraPatch<TPatchTabSaldoProduto>();
    TPatchManager::RegistraPatch<TPatchSetAdminID>();
    TPatchManager::RegistraPatch<TPatchSetFldPedidoNota>();
    TPatchManager::RegistraPatch<TPatchRecalcPrecoMedioPorData>();
    TPatchManager::RegistraPatch<TPatchAtribueHoraControleInterno>();
    TPatchManager::RegistraPatch<TPatchCorrigeDUVOWorkFLowID>();
    TPatchManager::RegistraPatch<TPatchAtribuirCIMovEstoque>();
    TPatchManager::RegistraPatch<TPatchRecalcSaldoContCorr>();
    TPatchManager::RegistraPatch<TPatchApagarPedidosTemporariosRF>();
    TPatchManager::RegistraPatch<TPatchApagarItensPedidosExcluidos>();
}

#include "purchasingscreens.h"

#include "frmatendimentorm.h"
#include "frmatendimentosc.h"
#include "frmatenderpedidocompra.h"
#include "frmcotacaocompra.h"
#include "frmgerarsc.h"
#include "frmpedidocompra.h"
#include "frmrm.h"
#include "frmsc.h"
#include "pedidoentradaimpressao.h"
#include "screenregistry.h"

void RegisterPurchasingScreens()
{
    TScreenRegistry::Register<TFrmGerarSC>();
    TScreenRegistry::Register<TFrmSc>();
    TScreenRegistry::Register<TFrmAtendimentoRM>();
    TScreenRegistry::Register<TFrmRm>();
    TScreenRegistry::Register<TFrmRmFinalidade>();
    TScreenRegistry::Register<TfrmPedidoCompra>();
    TScreenRegistry::Register<TFrmAtendimentoSC>();
    TScreenRegistry::Register<TfrmAtenderPedidoCompra>();
    TScreenRegistry::Register<TFrmCotacaoCompra>();
    InstalaPedidoEntradaImpressao(std::make_unique<TPedidoEntradaImpressaoLayout>());
}

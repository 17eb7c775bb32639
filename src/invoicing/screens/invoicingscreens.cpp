#include "invoicingscreens.h"

#include "frmfaturarpedidosaida.h"
#include "notasaidadialogos.h"
#include "screenregistry.h"

void RegisterInvoicingScreens()
{
    TScreenRegistry::Register<TfrmFaturarPedidoSaida>();
    InstalaFaturarPedidoSaida();
    InstalaDialogosNotaSaida();
}

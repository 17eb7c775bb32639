#include "stockscreens.h"

#include "frmcontagemestoque.h"
#include "frminventariosimples.h"
#include "frmitemosarvoreproduto.h"
#include "frmreavaliacaoestq.h"
#include "frmsimulacaonecessidadematprima.h"
#include "manlocalestoque.h"
#include "manoperacaofisica.h"
#include "screenregistry.h"

void RegisterStockScreens()
{
    TScreenRegistry::Register<TManOperacaoFisica>();
    TScreenRegistry::Register<TManLocalEstoque>();
    TScreenRegistry::Register<TFrmSimulacaoNecessidadeMatPrima>();
    TScreenRegistry::Register<TFrmItemOSArvoreProduto>();
    TScreenRegistry::Register<TfrmContagemEstoque>();
    TScreenRegistry::Register<TFrmReavaliacaoEstq>();
    TScreenRegistry::Register<TFrmInventarioSimples>();
}

#include "compras.h"

#include "pedidoentradahandle.h"
#include "rmgeradacompras.h"

#include "itempedidoentrada.h"

void InstalaCompras()
{
    InstalaRmGeradaServico(std::make_unique<TRmGeradaCompras>());
    TItemPedidoEntrada::Hooks.CentroCustoDaFormula = &TPedidoEntradaHandle::CentroCustoDaFormula;
    TItemPedidoEntrada::Hooks.CentroCustoDoProduto = &TPedidoEntradaHandle::CentroCustoDoProduto;
}

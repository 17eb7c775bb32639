#include "compras.h"

#include "rmgeradacompras.h"

void InstalaCompras()
{
    InstalaRmGeradaServico(std::make_unique<TRmGeradaCompras>());
}

/*
 * Holds the two installed service implementations in function-local statics, so each exists before
 * its first use whatever the order of static initialization. Installing replaces the held object,
 * destroying any previous one, and the getters hand out a raw pointer that stays owned here.
 */
#include "pedidosaidaservicos.h"

namespace pedidosaidaservicos {

std::unique_ptr<TPedidoSaidaServicos>& Vendas()
{
    static std::unique_ptr<TPedidoSaidaServicos> servicos;
    return servicos;
}

std::unique_ptr<TLimiteCreditoServico>& Credito()
{
    static std::unique_ptr<TLimiteCreditoServico> servico;
    return servico;
}

} // namespace pedidosaidaservicos

TPedidoSaidaServicos::~TPedidoSaidaServicos() = default;
TLimiteCreditoServico::~TLimiteCreditoServico() = default;

void InstalaPedidoSaidaServicos(std::unique_ptr<TPedidoSaidaServicos> servicos)
{
    // Moving in a null pointer removes the implementation; after any replacement, a pointer
    // returned earlier by PedidoSaidaServicos no longer points to a live object.
    pedidosaidaservicos::Vendas() = std::move(servicos);
}

void InstalaLimiteCreditoServico(std::unique_ptr<TLimiteCreditoServico> servico)
{
    pedidosaidaservicos::Credito() = std::move(servico);
}

TPedidoSaidaServicos* PedidoSaidaServicos()
{
    return pedidosaidaservicos::Vendas().get();
}

TLimiteCreditoServico* LimiteCreditoServico()
{
    return pedidosaidaservicos::Credito().get();
}

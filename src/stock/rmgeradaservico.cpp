/*
 * Keeps the one installed requisition service in a function-local static. Installing moves the new
 * one in and destroys any previous one, so at most one exists.
 */
#include "rmgeradaservico.h"

#include "kxexception.h"

namespace rmgeradaservico {

std::unique_ptr<TRmGeradaServico>& Instalado()
{
    static std::unique_ptr<TRmGeradaServico> servico;
    return servico;
}

} // namespace rmgeradaservico

TRmGeradaServico::~TRmGeradaServico() = default;

void InstalaRmGeradaServico(std::unique_ptr<TRmGeradaServico> servico)
{
    rmgeradaservico::Instalado() = std::move(servico);
}

TRmGeradaServico* RmGeradaServico()
{
    TRmGeradaServico* servico = rmgeradaservico::Instalado().get();
    // Callers get a usable pointer or an exception, never null; RmGeradaServicoInstalado lets them
    // check first without throwing.
    if (!servico)
        throw EKxError(QStringLiteral("-As requisições de material não estão disponíveis: o módulo de compras não foi "
                                      "carregado."));
    return servico;
}

bool RmGeradaServicoInstalado()
{
    return rmgeradaservico::Instalado() != nullptr;
}

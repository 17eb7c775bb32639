/*
 * Holds one process-wide production order service in a function-local static: installing replaces
 * and destroys any previous service, and the accessor throws until one has been installed.
 */
#include "ordemproducaoservico.h"

#include "kxexception.h"

namespace {

std::unique_ptr<TOrdemProducaoServico>& Instalado()
{
    static std::unique_ptr<TOrdemProducaoServico> servico;
    return servico;
}

} // namespace

TOrdemProducaoServico::~TOrdemProducaoServico() = default;

void InstalaOrdemProducaoServico(std::unique_ptr<TOrdemProducaoServico> servico)
{
    Instalado() = std::move(servico);
}

TOrdemProducaoServico* OrdemProducaoServico()
{
    if (!Instalado())
        throw EKxError(QStringLiteral("O serviço de ordens de produção não foi instalado."));
    return Instalado().get();
}

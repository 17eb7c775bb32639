#include "perfilcnabservico.h"

#include "kxexception.h"

namespace {
std::unique_ptr<TPerfilCnabServico>& Servico()
{
    static std::unique_ptr<TPerfilCnabServico> servico;
    return servico;
}
}  // namespace

TPerfilCnabServico& TPerfilCnabServico::Instancia()
{
    if (!Servico())
        throw EKxError(QStringLiteral("-Os perfis de recebimento eletrônico não estão disponíveis neste programa."));
    return *Servico();
}

bool TPerfilCnabServico::Instalado()
{
    return Servico() != nullptr;
}

void TPerfilCnabServico::Instala(std::unique_ptr<TPerfilCnabServico> servico)
{
    Servico() = std::move(servico);
}

/*
 * Hands TPerfilCnabServico::Instala a new TPerfilCnabServicoBanco to own.
 */
#include "bankfiles.h"

#include "perfilcnabservicobanco.h"

void InstalaBankfiles()
{
    TPerfilCnabServico::Instala(std::make_unique<TPerfilCnabServicoBanco>());
}

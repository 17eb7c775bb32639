#include "contratoenvioemail.h"

namespace contratoenvioemail {

std::shared_ptr<TContratoEnvioEmail>& Atual()
{
    static std::shared_ptr<TContratoEnvioEmail> envio;
    return envio;
}

} // namespace contratoenvioemail

void TContratoEnvioEmail::Instala(std::shared_ptr<TContratoEnvioEmail> envio)
{
    contratoenvioemail::Atual() = std::move(envio);
}

std::shared_ptr<TContratoEnvioEmail> TContratoEnvioEmail::Instalado()
{
    return contratoenvioemail::Atual();
}

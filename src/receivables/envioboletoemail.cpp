#include "envioboletoemail.h"

namespace envioboletoemail {

std::shared_ptr<TEnvioBoletoEmail>& Atual()
{
    static std::shared_ptr<TEnvioBoletoEmail> envio;
    return envio;
}

} // namespace envioboletoemail

void TEnvioBoletoEmail::Instala(std::shared_ptr<TEnvioBoletoEmail> envio)
{
    envioboletoemail::Atual() = std::move(envio);
}

std::shared_ptr<TEnvioBoletoEmail> TEnvioBoletoEmail::Instalado()
{
    return envioboletoemail::Atual();
}

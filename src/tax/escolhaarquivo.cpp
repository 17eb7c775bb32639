/*
 * Keeps the installed file dialog in one function-local static and routes open and save requests
 * to it, answering an empty text while none is installed.
 */
#include "escolhaarquivo.h"

#include <utility>

namespace escolhaarquivo {

TEscolhaArquivo::TDialogo& Dialogo()
{
    static TEscolhaArquivo::TDialogo dialogo;
    return dialogo;
}

QString Pede(bool salvar, const QString& titulo, const QString& nomeArquivo)
{
    const TEscolhaArquivo::TDialogo& dialogo = Dialogo();
    return dialogo ? dialogo(salvar, titulo, nomeArquivo) : QString();
}

}  // namespace escolhaarquivo

TEscolhaArquivo::TDialogo TEscolhaArquivo::Instala(TDialogo dialogo)
{
    // The previous dialog, possibly empty, is returned so the caller can put it back later.
    return std::exchange(escolhaarquivo::Dialogo(), std::move(dialogo));
}

QString TEscolhaArquivo::Abrir(const QString& titulo, const QString& nomeArquivo)
{
    return escolhaarquivo::Pede(false, titulo, nomeArquivo);
}

QString TEscolhaArquivo::Salvar(const QString& titulo, const QString& nomeArquivo)
{
    return escolhaarquivo::Pede(true, titulo, nomeArquivo);
}

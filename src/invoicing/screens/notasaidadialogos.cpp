#include "notasaidadialogos.h"

#include "notasaidafacade.h"

#include "kxinputboxtext.h"

void InstalaDialogosNotaSaida()
{
    // The reason of a cancelling is asked by the contracts' reason dialog,
    // which their screens put in place.
    TNotaSaidaFacade::Hooks.PedeTexto = [](const QString& titulo, const QString& texto, QString& resposta) {
        resposta = InputBoxText(titulo, texto, QString());
        return InputBoxConfirmado();
    };
}

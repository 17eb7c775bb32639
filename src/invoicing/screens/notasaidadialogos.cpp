#include "notasaidadialogos.h"

#include "notasaidafacade.h"

#include "kxinputboxtext.h"

void InstalaDialogosNotaSaida()
{
    // An empty reason is refused by the box itself; cancelling answers false.
    TNotaSaidaFacade::Hooks.ObterMotivo = [](QString& motivo) {
        motivo = InputBoxText(QString::fromUtf8("Definição do motivo"), QStringLiteral("Motivo"), QString());
        return InputBoxConfirmado() && !motivo.isEmpty();
    };
    TNotaSaidaFacade::Hooks.PedeTexto = [](const QString& titulo, const QString& texto, QString& resposta) {
        resposta = InputBoxText(titulo, texto, QString());
        return InputBoxConfirmado();
    };
}

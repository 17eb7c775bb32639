/*
 * Base behaviour of a data correction: Executa only opens an empty progress range, and the
 * protected helpers pass progress and messages to the handlers the manager set, skipping any left
 * unset.
 */
#include "custompatch.h"

#include <QCoreApplication>

#include <exception>

TCustomPatch::TCustomPatch(int id, const QString& descricao) : ID(id), Descricao(descricao) {}

TCustomPatch::~TCustomPatch() = default;

void TCustomPatch::Executa()
{
    IniciaProgresso(0);
}

void TCustomPatch::IniciaProgresso(int maximo)
{
    if (OnInicio) {
        // An exception from the start handler is swallowed so the patch still runs; processEvents
        // then lets the screen repaint.
        try {
            OnInicio(maximo);
        } catch (const std::exception&) {
        }
    }
    QCoreApplication::processEvents();
}

void TCustomPatch::Avanca(int passos)
{
    for (int i = 0; i < passos; ++i)
        if (OnPasso)
            OnPasso(this);
    QCoreApplication::processEvents();
}

void TCustomPatch::EnviaMensagem(const QString& texto)
{
    if (OnMensagem)
        OnMensagem(texto);
}

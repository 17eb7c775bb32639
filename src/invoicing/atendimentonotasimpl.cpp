/*
 * Routes the printing of notes made by order billing to the outgoing-note facade through one
 * adapter installed on the billing handle.
 */
#include "atendimentonotasimpl.h"

#include "notasaidafacade.h"

#include "notasaida.h"
#include "pedidosaidaatendimentoparanotahandle.h"

namespace atendimentonotasimpl {

class TEmissaoPelaFachada final : public TPedidoSaidaAtendimentoParaNotaHandle::TEmissao {
public:
    bool Imprimir(TNotaSaida& nota) override { return TNotaSaidaFacade::Imprimir(&nota); }
};

} // namespace atendimentonotasimpl

void InstalaEmissaoAtendimento()
{
    // Static, so the pointer handed to the handle stays valid after this function returns.
    static atendimentonotasimpl::TEmissaoPelaFachada emissao;
    TPedidoSaidaAtendimentoParaNotaHandle::InstalaEmissao(&emissao);
}

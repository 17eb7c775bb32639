#include "pedidosaidahandle.h"

#include "empresa.h"
#include "itempedidosaida.h"
#include "kxexception.h"
#include "pedidosaida.h"
#include "prefcomercial.h"
#include "reservaprodutohandle.h"

namespace pedidosaidastatus {

int Status(TPedidoSaida& pedido)
{
    return pedido.GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus);
}

// The order's company, else the session's, answers its own preferences.
bool FinalizaAberto(TPedidoSaida& pedido)
{
    TEmpresa* empresa = pedido.GetEmpresa();
    if (!empresa || empresa->IsEmpty())
        return false;
    return empresa->GetPrefComercial()->GetFieldAsBoolean(TPrefComercial::FinalizarPedidoAberto);
}

} // namespace pedidosaidastatus

void TPedidoSaidaHandle::AguardarLiberacao(TPedidoSaida& pedido)
{
    pedido.AguardarLiberacao();
}

void TPedidoSaidaHandle::AguardarLiberacaoOrcamento(TPedidoSaida& pedido)
{
    pedido.AguardarLiberacaoOrcamento();
}

void TPedidoSaidaHandle::FinalizarPedido(TPedidoSaida& pedido)
{
    // Only a released order, one billed in part, or (when the company allows
    // it) an open one is finished: a billed or cancelled order stays as it is.
    const int status = pedidosaidastatus::Status(pedido);
    const bool permitido = status == StatusLiberado || status == StatusFaturadoParcial
        || (status == StatusAberto && pedidosaidastatus::FinalizaAberto(pedido));
    if (!permitido)
        throw EKxError(QStringLiteral("-O status do pedido não permite finalização!"));
    pedido.Finalizar();
}

void TPedidoSaidaHandle::CancelarPedido(TPedidoSaida& pedido, const QString& motivo, int fkMotivo)
{
    pedido.Cancelar(motivo, fkMotivo);
    auto* itens = qobject_cast<TItemPedidoSaida*>(pedido.GetItems());
    if (!itens || !itens->Active() || itens->IsEmpty())
        return;
    itens->PushBookmark();
    try {
        for (itens->First(); !itens->Eof(); itens->Next())
            TReservaProdutoHandle::CancelaReservaItemPedido(itens);
    } catch (...) {
        itens->PopBookmark();
        throw;
    }
    itens->PopBookmark();
}

void TPedidoSaidaHandle::CancelarOrcamento(TPedidoSaida& pedido, const QString& motivo, int fkMotivo)
{
    pedido.CancelarOrcamento(motivo, fkMotivo);
}

void TPedidoSaidaHandle::CancelarSemValidacao(TPedidoSaida& pedido, const QString& motivo)
{
    // Cancelling a billed document would leave its notes alive.
    const int status = pedidosaidastatus::Status(pedido);
    if (status == StatusFaturadoTotal || status == StatusFaturadoParcial
        || PedidoPossuiNotas(pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota)))
        throw EKxError(MsgStatusNaoPermiteCancelamento);
    pedido.CancelarVinculado(motivo);
}

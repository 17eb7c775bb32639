#include "pedidoentradafacade.h"

#include "pedidoentradahandle.h"

#include "checkalcada.h"
#include "cliforgeneric.h"
#include "gravadocumento.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "notaentrada.h"
#include "pedidoentrada.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "workflow.h"

#include <functional>

const QString TPedidoEntradaFacade::MsgAlteradoOutraEstacao = QStringLiteral(
    "-Outra estação de trabalho alterou este pedido enquanto ele era gravado; nada foi gravado. "
    "Confira o pedido e repita a operação.");

namespace pedidoentradafacade {

constexpr int kTentativas = 3;
constexpr int kTipoAlcada = 15;

void EmTransacao(TPedidoEntrada& pedido, const std::function<void(TPedidoEntrada&)>& operacao)
{
    const QVariant chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    for (int tentativa = 1;; ++tentativa) {
        TContaPerguntas perguntas;
        try {
            TKxTransacao transacao;
            operacao(pedido);
            if (pedido.IsEditing())
                pedido.Post();
            pedido.ApplyUpdates(0);
            transacao.Commit();
            return;
        } catch (const EKxDatabaseError& erro) {
            if (!erro.IsUpdateConflict())
                throw;
            if (perguntas.Perguntas() > 0 || tentativa >= kTentativas)
                throw EKxError(TPedidoEntradaFacade::MsgAlteradoOutraEstacao);
        }
        if (!pedido.LoadByPk(chave))
            throw EKxError(TPedidoEntradaFacade::MsgAlteradoOutraEstacao);
    }
}

// What the approval limit is checked against: the order's total as stored
// (read in the caller's transaction, when there is one) or as held, whichever
// is larger, so that neither a stale copy nor an edit slips under the limit.
TKxDecimal TotalParaAlcada(TPedidoEntrada& pedido)
{
    const TKxDecimal emMemoria = pedido.GetFieldAsDecimal(TPedidoNota::totalGeral);
    const QVariant lido =
        TSqlComando{QStringLiteral("SELECT TOTALGERAL FROM PEDIDONOTA WHERE PK_PEDIDONOTA = :PEDIDO"),
                    {{QStringLiteral("PEDIDO"), pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota)}}}
            .PrimeiroValor();
    if (lido.metaType() != QMetaType::fromType<TKxDecimal>())
        return emMemoria;
    const TKxDecimal gravado = lido.value<TKxDecimal>();
    return gravado > emMemoria ? gravado : emMemoria;
}

// A process that failed leaves the order as it was read, not half changed.
void Reverte(TPedidoEntrada& pedido, const std::function<void(TPedidoEntrada&)>& operacao)
{
    try {
        EmTransacao(pedido, operacao);
    } catch (...) {
        if (pedido.IsEditing())
            pedido.Cancel();
        throw;
    }
}

} // namespace pedidoentradafacade


TSqlComando TPedidoEntradaFacade::SqlPesquisa(const TPedidoEntradaDAO::TFiltroPesquisa& filtro)
{
    return TPedidoEntradaDAO::SqlPesquisa(filtro);
}

QString TPedidoEntradaFacade::ListaStatus()
{
    return TPedidoEntradaHandle::ListaStatus();
}

TSqlComando TPedidoEntradaFacade::SqlNotasDoPedido(qint64 pedido)
{
    return TPedidoEntradaDAO::SqlNotasDoPedido(pedido);
}

void TPedidoEntradaFacade::Liberar(TPedidoEntrada& pedido)
{
    TCliForGeneric* fornecedor = pedido.GetCliFor();
    const QString nome =
        fornecedor && !fornecedor->IsEmpty() ? fornecedor->GetFieldAsString(TCliForGeneric::nome) : QString();
    const QString informacao =
        QStringLiteral("Cliente: %1 - %2 ").arg(pedido.GetFieldAsLargeInt(TPedidoNota::fk_clifor)).arg(nome);
    const int resposta = RunTimeSession()->GetWorkFlow()->VerificaAlcada(
        pedidoentradafacade::kTipoAlcada, TPedidoEntradaHandle::TipoDocLiberacao, int(pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota)),
        pedidoentradafacade::TotalParaAlcada(pedido), pedido.GetFieldAsString(TPedidoNota::numero),
        QStringLiteral("actPedidoCompra"), informacao);
    // The question above is asked outside any transaction; the release checks
    // the limit again inside its own, on the total stored then.
    if (resposta == TWorkFlow::AlcadaPermitida)
        LiberaNaAlcada(pedido);
    else if (resposta == TWorkFlow::AlcadaSolicitada)
        AguardarLiberacao(pedido);
}

void TPedidoEntradaFacade::EfetivaLiberacao(TPedidoEntrada& pedido)
{
    // No door releases past the limit.
    LiberaNaAlcada(pedido);
}

const QString TPedidoEntradaFacade::MsgForaDaAlcada =
    QString::fromUtf8("-O pedido %1 está fora da sua alçada e não pode ser liberado!");

void TPedidoEntradaFacade::LiberaNaAlcada(TPedidoEntrada& pedido)
{
    pedidoentradafacade::Reverte(pedido, [](TPedidoEntrada& p) {
        const qint64 chave = p.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        // The total as stored now, read in this transaction.
        const TKxDecimal total = pedidoentradafacade::TotalParaAlcada(p);
        if (!CheckAlcada()->VerificaOuSolicita(pedidoentradafacade::kTipoAlcada, TPedidoEntradaHandle::TipoDocLiberacao,
                                               chave, total, p.GetFieldAsString(TPedidoNota::numero),
                                               QStringLiteral("actPedidoCompra"), QString(), false))
            throw EKxError(MsgForaDaAlcada.arg(p.GetFieldAsString(TPedidoNota::numero).trimmed()));
        TPedidoEntradaHandle::Liberar(p);
    });
}

void TPedidoEntradaFacade::AguardarLiberacao(TPedidoEntrada& pedido)
{
    pedidoentradafacade::Reverte(pedido, [](TPedidoEntrada& p) { TPedidoEntradaHandle::AguardarLiberacao(p); });
}

void TPedidoEntradaFacade::EstornarLiberacao(TPedidoEntrada& pedido)
{
    pedidoentradafacade::Reverte(pedido, [](TPedidoEntrada& p) { TPedidoEntradaHandle::EstornarLiberacao(p); });
}

void TPedidoEntradaFacade::Finalizar(TPedidoEntrada& pedido)
{
    pedidoentradafacade::Reverte(pedido, [](TPedidoEntrada& p) { TPedidoEntradaHandle::Finalizar(p); });
}

void TPedidoEntradaFacade::Cancelar(TPedidoEntrada& pedido)
{
    pedidoentradafacade::Reverte(pedido, [](TPedidoEntrada& p) { TPedidoEntradaHandle::Cancelar(p); });
}

void TPedidoEntradaFacade::RateioCentroCusto(int rateio, TItemCentroCusto& centros, const TKxDecimal& quantidade)
{
    TPedidoEntradaHandle::RateioCentroCusto(rateio, centros, quantidade);
}

void TPedidoEntradaFacade::Imprimir(TPedidoEntrada& pedido)
{
    TPedidoEntradaHandle::Imprimir(pedido);
}

void TPedidoEntradaFacade::AtualizaOrigens(TNotaEntrada& nota, bool estorno)
{
    TKxTransacao transacao;
    TPedidoEntradaHandle::AtualizaOrigens(nota, estorno);
    transacao.Commit();
}

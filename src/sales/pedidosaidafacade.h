#pragma once

#include "pedidofacade.h"
#include "pedidosaidadao.h"

#include <QString>

#include <functional>

class TPedidoSaida;

// The door the sales-order and quotation screens go through. Queries and
// prints are passed on as they are; every change of status runs in one
// transaction of its own that saves the order whole or nothing. Another
// workstation's change met while saving is retried from the order as the
// database holds it, as long as no question was put to the user inside the
// transaction; otherwise the user is told plainly and nothing is saved.
class TPedidoSaidaFacade final : public TPedidoFacade {
public:
    TPedidoSaidaFacade() = delete;

    // Limit types and document types of the approval limits.
    static constexpr int TipoAlcadaPedido = 7;
    static constexpr int TipoDocPedido = 37;
    static constexpr int TipoAlcadaOrcamento = 17;
    static constexpr int TipoDocOrcamento = 47;

    // What the screens put in place at start.
    struct THooks {
        // "Definição do motivo": a typed observation (required) and a reason
        // key; false when the dialog was closed without confirming.
        std::function<bool(QString& observacao, int& motivo)> ObterMotivo;
    };
    static THooks Hooks;

    static const QString MsgCancelamentoNaoProcessado;
    static const QString MsgAlteradoOutraEstacao;
    static const QString MsgIntegracaoFalhou;

    // --- passed on
    static bool ExisteNotaAguardandoFaturamento(qint64 pedido);
    static void SqlPesquisa(const QString& tipoDocumento, const TPedidoSaidaDAO::TFiltroPesquisa& filtro,
                            TSqlComando& sql);
    static void SqlNotasGeradas(qint64 pedido, TSqlComando& sql);
    static void SqlRMsDoPedido(qint64 pedido, TSqlComando& sql);
    static qint64 GetOrcamentoOrigem(TPedidoSaida& pedido, QString& numero, QString& nomeCliente);
    static void GetStatusPedido(QString& texto);
    static void GetStatusOrcamento(QString& texto);
    static bool PossuiNotasGeradas(qint64 pedido);
    static bool OrcamentoSemPedidoAtivo(qint64 orcamento);
    static void Imprimir(TPedidoSaida& pedido);
    static void ImprimirOrcamento(TPedidoSaida& pedido);
    static void ImprimirTermica(TPedidoSaida& pedido);

    // --- one transaction each
    static void AguardarLiberacao(TPedidoSaida& pedido);
    static void AguardarLiberacaoOrcamento(TPedidoSaida& pedido);
    // The client firm's integration rows are written after the commit: their
    // failure leaves the order released and is shown as a warning.
    static void EfetivarLiberacao(TPedidoSaida& pedido);
    static void EfetivarLiberacaoOrcamento(TPedidoSaida& pedido);
    static void EstornarLiberacao(TPedidoSaida& pedido);
    static void Finalizar(TPedidoSaida& pedido);
    static void GerarPedido(TPedidoSaida& orcamento, const QString& numero, QString& numeroGerado);

    // --- with the reason dialog
    static void Cancelar(TPedidoSaida& pedido);
    static void CancelarOrcamento(TPedidoSaida& pedido);
    static void CancelarOrcamentoVinculado(qint64 orcamento);

    // --- through the user's approval limit: within it (or authorised) the
    // order is released; when the user asks for an authorisation it waits
    // for release; otherwise nothing happens.
    static void Liberar(TPedidoSaida& pedido);
    static void LiberarOrcamento(TPedidoSaida& pedido);
};

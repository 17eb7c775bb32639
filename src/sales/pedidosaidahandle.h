#pragma once

#include "kxvalues.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

class TItemPedidoSaida;
class TKxDataSet;
class TNotaSaida;
class TPedidoNota;
class TPedidoSaida;

// The processes that move a sales order or quotation through its statuses:
// waiting, release (with the price-tolerance check and the supervisor's
// authorisation), cancelling, finishing, the reversal of a release, the
// automatic messages and the delivery schedules. Class functions only. None
// of them starts or ends a transaction: the caller (facade, screen, billing)
// wraps each call and rolls back whatever a refusal ("-..." exception) or an
// error left behind.
class TPedidoSaidaHandle final {
public:
    TPedidoSaidaHandle() = delete;

    // Dialogs the screens library installs; tests install scripted ones.
    struct THooks {
        // "Liberar Pedido de Venda": shows the items out of tolerance of the
        // order and asks a supervisor's login and password
        // (ValidaLiberacaoSupervisor); true when the release was authorised.
        // Missing: the release is not authorised.
        std::function<bool(const QStringList& itens, qint64 pedido)> AutorizacaoLiberacao;
        // "Controle de lotes": records the lot movements of a document (kind,
        // origin, key) and answers how many failed. Missing: the lot step of
        // the release is skipped.
        std::function<int(const QString& tipo, const QString& origem, qint64 documento)> ControleLotes;
    };
    static THooks Hooks;

    // Order status codes (rows of PEDIDOSAIDASTATUS).
    enum TStatus : int {
        StatusAberto = 1,
        StatusAguardandoLiberacao = 2,
        StatusLiberado = 3,
        StatusFaturadoTotal = 4,
        StatusFaturadoParcial = 5,
        StatusLiquidado = 6,
        StatusCancelado = 7,
        StatusGerouPedido = 9,
        StatusRevisado = 11,
    };

    // Document kind of the authorisations of a sales order.
    static constexpr int TipoDocPedidoSaida = 37;

    static const QString MsgUsuarioSenhaInvalidos;
    static const QString MsgFalhaLotes;
    static const QString MsgStatusNaoPermiteCancelamento;

    // --- statuses (pedidosaidahandle_status.cpp)
    // The codes joined by ",", then ";", then the descriptions joined by ",".
    static void ListaStatusPedido(QString& lista);
    static void ListaStatusOrcamento(QString& lista);
    static void AguardarLiberacao(TPedidoSaida& pedido);
    static void AguardarLiberacaoOrcamento(TPedidoSaida& pedido);
    static void FinalizarPedido(TPedidoSaida& pedido);
    // The order's cancel, then every item's reservation goes.
    static void CancelarPedido(TPedidoSaida& pedido, const QString& motivo, int fkMotivo);
    static void CancelarOrcamento(TPedidoSaida& pedido, const QString& motivo, int fkMotivo);
    // Cancels without the order's own status rule (a quotation whose order
    // was cancelled), posted and applied at once; a document billed in full or
    // in part, or with notes, is still refused.
    static void CancelarSemValidacao(TPedidoSaida& pedido, const QString& motivo);
    // True when a note not in status 4, 10 or 6 was served from the order's
    // items.
    static bool PedidoPossuiNotas(qint64 pedido);
    // False when one or more sales orders of the company hold the number.
    static bool NumeroPedidoDisponivel(const QString& numero, int empresa);
    static bool OperacaoGeraWorkflow(int operacao);
    // Starts the workflow process of the order's operation, when it has one.
    static void IniciaProcesso(TPedidoSaida& pedido);
    // Whether a supervisor of the order's author (or, when the author has
    // none, an active administrator) authorises the release with that login
    // and password. Never raises for wrong credentials.
    static bool ValidaLiberacaoSupervisor(const QString& login, const QString& senha, qint64 pedido);

    // --- release and its reversal (pedidosaidahandle_liberacao.cpp)
    static void LiberarPedido(TPedidoSaida& pedido);
    static void LiberarOrcamento(TPedidoSaida& pedido);
    // Adds the key of every item whose unit price breaks the price table's
    // tolerances (an item breaking both is listed twice).
    static void ItensForaDaTolerancia(TPedidoSaida& pedido, QStringList& itens);
    // The listing of those items, opened in the data set.
    static void AbreItensForaDaTolerancia(TKxDataSet* dataSet, const QStringList& itens);
    static void EstornarLiberacao(TPedidoSaida& pedido);
    // Refuses while a requisition of the order is released or served;
    // otherwise deletes them all.
    static void ExcluirRequisicoes(TPedidoSaida& pedido);

    // --- messages (pedidosaidahandle_mensagens.cpp)
    static void AdicionaMensagemPadrao(TPedidoNota& documento, int mensPadrao, bool digitado);
    static void GeraMensagensAutomaticas(TPedidoSaida& pedido, bool remover);
    static void GeraMensagensNota(TPedidoSaida& pedido, TPedidoNota& nota);
    static void MensagemSeuNossoPedido(TPedidoNota& nota, const QString& seusPedidos, const QString& nossosPedidos);

    // --- delivery schedules (pedidosaidahandle_programacao.cpp)
    static void AjustaProgramacaoEntrega(TItemPedidoSaida& item);
    static void AtualizarProgramacaoDoPedido(TPedidoNota& nota);
    static void FinalizaProgramacao(TItemPedidoSaida& item);
    static void FinalizaPedidoSeProgramacaoConcluida(qint64 pedido);
};

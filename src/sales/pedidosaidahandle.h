#pragma once

#include "kxvalues.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <QtGlobal>

#include <functional>
#include <memory>

class QDate;
class TItemNota;
class TItemNotaSaida;
class TItemPedidoNota;
class TItemPedidoSaida;
class TKxDataSet;
class TNotaSaida;
class TPedidoNota;
class TPedidoNotaCondPagto;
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
        // origin, key) and answers how many failed. Missing: the stock lot
        // screen (TProdControleLoteHandle::ControlaLotes) runs.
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

    // --- orders become notes (pedidosaidahandle_nota.cpp): the blocks the
    // billing builds each note with, in memory; the note is saved later by
    // its caller.
    // A new note in insert state with the header of an order released or
    // billed in part, without items; the caller adds them. A valid payment
    // date gives one custom instalment of 100 % on it and a note date that
    // many days earlier as the condition's first instalment; without one the
    // order's custom instalments are copied.
    static std::unique_ptr<TNotaSaida> GerarNotaDoPedido(TPedidoSaida& pedido, const QDate& dataPagto);
    // Appends and posts one note item from the current order item (quantity
    // 0: the item's whole quantity; blank description: the item's), with its
    // link, cost-centre split and salesman shares; the new item's key.
    static qint64 GerarItemNotaDoItemPedido(TItemPedidoSaida& itemPedido, TItemNotaSaida& itensNota,
                                            const QString& descricao, const TKxDecimal& quantidade,
                                            const TKxDecimal& vlrUnitario);
    static void CopiarVendedoresItem(TItemPedidoNota& itemOrigem, TItemPedidoNota& itemDestino);
    static void CopiarCondPagtoCustom(TPedidoNotaCondPagto& origem, TPedidoNotaCondPagto& destino);
    static void CopiarVendedoresPedido(TPedidoNota& pedido, TPedidoNota& nota);
    // The commission of one order item under the note item: its salesman's
    // header is added to the note the first time (the order header keys met
    // so far are kept in cabecalhos, as text).
    static void GerarItemComissaoNotaParaItemComissaoPedido(TPedidoNota& pedido, qint64 itemPedido,
                                                            QStringList& cabecalhos, qint64 itemNota,
                                                            TPedidoNota& nota);
    // Links the current note item to the open schedule rows of the order item
    // for the quantity billed; what they cannot hold becomes an excess row due
    // now, written at once. Each link made is added to `feitos` when given:
    // its schedule row and the quantity as the link holds it.
    struct TLinkFeito {
        qint64 Programacao = 0;
        TKxDecimal Quantidade;
    };
    static void VincularProgramacaoEntrega(TItemPedidoSaida& itemPedido, TItemNota& itensNota,
                                           const TKxDecimal& quantidade, QVector<TLinkFeito>* feitos = nullptr);
    // Status 3, 5 or 4 from what the notes billed of the items.
    static void AtualizaStatusFaturamento(TPedidoSaida& pedido);
    // Loads the order, writes the status with validation off and applies it.
    static void AlteraStatusPedido(qint64 pedido, int status);
    static void DescricaoHistoricoItem(qint64 historico, QString& descricao);

    // --- quotations to orders, copies and revisions (pedidosaidahandle_copia.cpp)
    struct THooksCopia {
        // The company key of "kova.ini", section "INTEGRACAO", key "CP1".
        // Missing: copies stay in the logged company.
        std::function<QString()> EmpresaIntegracao;
        // Opens the order in the order screen, modally; false when the
        // program has no order screen. Missing: the same as false.
        std::function<bool(TPedidoSaida& pedido)> AbrePedido;
    };
    static THooksCopia HooksCopia;

    // True when no order was generated from the quotation, or it was cancelled.
    static bool OrcamentoPodeGerarPedido(qint64 orcamento);
    // Creates and writes the order of the quotation, which moves to status 9.
    static void GerarPedidoDoOrcamento(TPedidoSaida& orcamento, const QString& numero, QString& numeroGerado);
    // Appends one item copied from the current source item; its key.
    static qint64 CopiarItemPedido(TItemPedidoSaida& origem, TItemPedidoSaida& destino);
    // Deletes the link whose origin is the item.
    static void ExcluirItemLink(qint64 itemOrigem);
    // Fills the target (opened empty here) with a copy of the source; as a
    // revision, the copy is numbered after the source ("000150/1").
    static void CopiarPedido(TPedidoSaida& destino, qint64 origem, bool revisao);
    static void NumeroPedidoGerado(qint64 orcamento, QString& texto);
    static void AbrePedidoGerado(qint64 orcamento);
    // The rows as the product tree of the order item (ITEMPEDIDOSAIDAARV).
    static void CopiarArvoreItem(TKxDataSet& arvore, qint64 item);
    // True when the item's markup over the product's average cost is below
    // 20 % or above 100 %, or there is no cost to measure it against.
    static bool MargemForaDaFaixa(TItemPedidoNota& item, const QDate& data);

    // --- counter receipt (pedidosaidahandle_recibo.cpp)
    // The quotation as a receipt "SEM VALOR FISCAL" on the counter's thermal
    // printer of "ConfigPDV.ini". Without that file the user is told where it
    // was looked for and nothing is printed; a port that fails raises.
    static void ImprimirOrcamentoNaoFiscal(TPedidoSaida& orcamento);
    // The receipt's bytes, printed at that moment on that workstation.
    static QByteArray ReciboNaoFiscal(TPedidoSaida& orcamento, const QDateTime& impressoEm, const QString& terminal);

    // --- printing (pedidosaidahandle_impressao.cpp)
    // The report generator as order printing reaches it (the screens install
    // it; a missing one refuses with MsgGeradorIndisponivel) and the layout
    // print (missing: TXMLLayoutPrinterHandle::Imprime).
    struct THooksImpressao {
        // The report host shows the template file with its "PK" variable set.
        std::function<void(const QString& modelo, const QString& pk)> ExibeModelo;
        // Runs a stored report with parameter lines "name=value".
        std::function<void(const QString& consulta, const QStringList& parametros)> ExecutaConsulta;
        // The query browser runs the report with the record's fields as
        // parameters and opens the e-mail send with the file it made.
        std::function<void(const QString& consulta, TKxDataSet* registro)> EnviaPorEmail;
        std::function<void(const QString& layout, const QVariantList& parametros, const QString& impressora,
                           const QString& tipoImpressora, int indiceImpressora)>
            ImprimeLayout;
    };
    static THooksImpressao HooksImpressao;
    static const QString MsgGeradorIndisponivel;
    static const QString MsgImpressaoCancelada;

    // By the company's TipoImpressaoPedVenda: "M" the matrix layout chosen in
    // the print dialog, "L" the laser report; anything else prints nothing.
    // A report-pack template ends with a silent abort once shown.
    static void ImprimirPedido(TPedidoSaida& pedido);
    static void ImprimirOrcamento(TPedidoSaida& orcamento);
    // One print dialog for every order of the list (keys), the company's order
    // layout preselected.
    static void ImprimirPedidosEmLote(const QStringList& pedidos);
    static void EnviarPedidoPorEmail(TPedidoSaida& pedido);
    // Sales orders generated between DataI and DataF of the parameters (and
    // of the clients CliI to CliF with porCliente), ordered by number (0),
    // date (1) or client name (2). Opened; the caller owns it.
    static std::unique_ptr<TKxDataSet> ConsultaPedidosParaImpressao(TKxDataSet* parametros, bool porCliente,
                                                                     int ordem);
    // "( pn.pk_pedidonota = 12 or pn.pk_pedidonota = 15    )" for the orders
    // holding an item matched by the text; "" when none.
    static void FiltroPedidosPorItem(const QString& texto, QString& filtro);
};

#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TItemCentroCusto;
class TItemNota;
class TItemPedido;
class TItemPedidoEntrada;
class TKxClientDataSet;
class TKxDataSet;
class TNotaEntrada;
class TPedidoEntrada;

// One delivery above the schedule: the order item and the schedule row made
// for it in memory while the note was filled.
struct TProgExcedente {
    qint64 ItemPedido = 0;
    qint64 Programacao = 0;
};
using TProgExcedenteList = QList<TProgExcedente>;

// What the purchase-order processes ask of printing, which stands above
// purchasing: the print screens install it.
class TPedidoEntradaImpressao {
public:
    virtual ~TPedidoEntradaImpressao() = default;
    // The note print dialog for the group "PEDIDO_COMPRA" with the layout
    // preselected, then the chosen layout printed with the order key. False,
    // with nothing printed, when the dialog was cancelled.
    virtual bool ImprimeLayout(TPedidoEntrada& pedido, const QString& nomeLayout) = 0;
    // The suggestion rows as an HTML listing under the header line (plain
    // text), written to the file (complete or not at all).
    virtual void GravaListagem(TKxClientDataSet* dados, const QString& cabecalho, const QString& titulo,
                               const QString& arquivo) = 0;
};

// Installed by the purchasing screens; tests install the real one.
void InstalaPedidoEntradaImpressao(std::unique_ptr<TPedidoEntradaImpressao> impressao);
TPedidoEntradaImpressao* PedidoEntradaImpressao();

// The processes of purchase orders: status changes with their audit rows,
// the cancelling that gives quantities back to requests and quotations, the
// notes built from orders, the schedule bookkeeping of receipts, the
// cost-centre defaults, copying, printing and the purchase suggestion. They
// run in the caller's transaction; the facade gives them one.
class TPedidoEntradaHandle final {
public:
    TPedidoEntradaHandle() = delete;

    // Authorisations of editing an order, and those the release asks for.
    static constexpr int TipoDocAutorizacao = 37;
    static constexpr int TipoDocLiberacao = 45;

    // A new incoming note filled from the order (a released or partly
    // received one), with copies of its items when asked; owned by the caller.
    static std::unique_ptr<TNotaEntrada> GeraNotaEntrada(TPedidoEntrada& pedido, bool comItens);
    // Appends and posts a note item copied from the current order item, with
    // its link and cost-centre shares; a quantity or price of 0 takes the order
    // item's.
    static qint64 CopiaItemParaNota(TItemPedido& itemPedido, TItemNota& itensNota, const TKxDecimal& quantidade,
                                    const TKxDecimal& qtdConvReal, const TKxDecimal& qtdConvCalc,
                                    const TKxDecimal& vlrUnitario);
    // An item without schedule rows gets one of its quantity due on the
    // server date; with rows and without real schedules, they are rescaled.
    static void GeraProgramacaoEntrega(TItemPedido& item);
    static void AjustaProgramacaoEntrega(TItemPedido& item);
    // Status 3, 5 or 4 by what the items have billed; posts.
    static void AtualizaStatusFaturamento(TPedidoEntrada& pedido);
    // "1,2;A,B": the status keys, then their descriptions.
    static QString ListaStatus();
    // Links the current note item to the current order item's open schedule
    // rows for the quantity received on the date; what exceeds them goes to
    // a new row (in memory, listed in excedentes) when the company allows it.
    static void DistribuiProgramacaoEntrega(TItemPedido& itemPedido, TItemNota& itemNota,
                                            TProgExcedenteList& excedentes, const TKxDecimal& quantidade,
                                            const QDate& data);
    // The standard messages of the items' CFOPs and formulas; with remove,
    // those not typed are dropped first.
    static void AtualizaMensagens(TPedidoEntrada& pedido, bool remove);
    // After the note was saved: its schedule links delivered on the orders,
    // excess rows made real; the orders are saved.
    static void AtualizaEntregasNota(TNotaEntrada& nota, const TProgExcedenteList& excedentes);

    static void Liberar(TPedidoEntrada& pedido);
    static void AguardarLiberacao(TPedidoEntrada& pedido);
    static void Finalizar(TPedidoEntrada& pedido);
    // Gives the requests and quotations their quantities back, then status 7.
    static void Cancelar(TPedidoEntrada& pedido);
    // Status 3 back to 1; the order's authorisations and requests (of editing
    // and of the release) are deleted, so the next release asks again.
    static void EstornarLiberacao(TPedidoEntrada& pedido);
    // Appends the apportionment key's cost centres, each its percentage of
    // the quantity.
    static void RateioCentroCusto(int rateio, TItemCentroCusto& centros, const TKxDecimal& quantidade);
    static void Imprimir(TPedidoEntrada& pedido);
    // The report generator as the "L" print reaches it (the screens install
    // it; missing, the print is refused): a report-pack template shown with
    // the order's key, or a stored report run with parameter lines.
    struct THooksImpressao {
        std::function<void(const QString& modelo, const QString& pk)> ExibeModelo;
        std::function<void(const QString& consulta, const QStringList& parametros)> ExecutaConsulta;
        // The stored report run for the order's row and mailed with its pages.
        std::function<void(const QString& consulta, TKxDataSet* registro)> EnviaPorEmail;
    };
    static THooksImpressao HooksImpressao;
    static void EnviaPorEmail(TPedidoEntrada& pedido);
    // The suggestion listing of the stock place, written as "Temp.html" in
    // the temporary folder; its path.
    static QString SugestaoCompra(int empresa, int localEstoque, const QString& descricaoLocal);
    // The rows of the suggestion: products below their minimum, with what
    // they lack; owned by the caller.
    static std::unique_ptr<TKxClientDataSet> DadosSugestaoCompra(int empresa, int localEstoque);
    // A new open order in novo with the source's header and items.
    static void CopiaPedido(TPedidoEntrada& novo, qint64 origem);
    // Finishes and saves the order when every schedule row is finished.
    static void FinalizaSeEntregue(qint64 pedido);
    // Closes the current schedule row as delivered (open and partly received
    // orders only) and saves it.
    static void LiquidaProgramacao(TItemPedido& item);
    static bool FornecedorBloqueado(qint64 fornecedor);
    static void CentroCustoDaFormula(TItemPedidoEntrada& item);
    static void CentroCustoDoProduto(TItemPedidoEntrada& item);
    // After a note received (or, with estorno, gave back) goods of purchase
    // orders: the quotations, requests and requisitions behind them follow.
    static void AtualizaOrigens(TNotaEntrada& nota, bool estorno);

private:
    static void GravaLog(qint64 pedido, const QString& operacao);
    static void EstornaSolicitacoes(TPedidoEntrada& pedido);
    static void EstornaCotacoes(TPedidoEntrada& pedido);
};

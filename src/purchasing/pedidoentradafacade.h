#pragma once

#include "pedidoentradadao.h"

#include "kxvalues.h"

#include <QString>

class TItemCentroCusto;
class TNotaEntrada;
class TPedidoEntrada;

// The one door the purchase-order screens use: each process runs and saves
// the order in one transaction, rolled back whole on any error. A save that
// meets another workstation's change is run again on the order read afresh,
// unless the user was asked something inside.
class TPedidoEntradaFacade final {
public:
    TPedidoEntradaFacade() = delete;

    static TSqlComando SqlPesquisa(const TPedidoEntradaDAO::TFiltroPesquisa& filtro);
    static QString ListaStatus();
    static TSqlComando SqlNotasDoPedido(qint64 pedido);

    // The approval gate: within the limit released, a request sent makes it
    // wait, a refusal changes nothing. The limit is judged on the larger of the
    // total held and the total stored, and judged again inside the release's
    // transaction (as LiberaNaAlcada does).
    static void Liberar(TPedidoEntrada& pedido);
    // The release without a question: as LiberaNaAlcada.
    static void EfetivaLiberacao(TPedidoEntrada& pedido);
    // The release of a batch: the limit is judged again, inside the release's
    // transaction, on the total the order holds now (an authorisation granted
    // counts as within); outside it the order is refused, nothing asked.
    static void LiberaNaAlcada(TPedidoEntrada& pedido);
    static const QString MsgForaDaAlcada;
    static void AguardarLiberacao(TPedidoEntrada& pedido);
    static void EstornarLiberacao(TPedidoEntrada& pedido);
    static void Finalizar(TPedidoEntrada& pedido);
    static void Cancelar(TPedidoEntrada& pedido);
    static void RateioCentroCusto(int rateio, TItemCentroCusto& centros, const TKxDecimal& quantidade);
    static void Imprimir(TPedidoEntrada& pedido);
    // In one transaction of its own.
    static void AtualizaOrigens(TNotaEntrada& nota, bool estorno);

    static const QString MsgAlteradoOutraEstacao;
};

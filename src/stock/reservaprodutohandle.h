#pragma once

#include "kxvalues.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <memory>

class TItemPedidoNota;
class TItemPedidoSaida;
class TKxDataSet;
struct TRmComponente;

// What a sales order holds of its order and client for the texts of
// reservations and generated requisitions.
struct TPedidoReserva {
    qint64 PedidoNota = 0;
    QString Numero;
    qint64 CliFor = 0;
    QString NomeCliente;
};

// Stock held for sales-order items: the order handles reserve each item and
// cancel the reservation, billing settles it and gives it back. The session
// company's commercial preference ReservaProduto chooses the mode: "0" no
// reservations, "1" the components of the ordered product (its tree), any
// other value the product itself. A short item may become a material
// requisition instead (through the service purchasing installs). Every call
// works inside the order's or note's open transaction on the default
// connection and commits nothing.
class TReservaProdutoHandle final {
public:
    TReservaProdutoHandle() = delete;

    static const QString OrigemPedido; // "PV"

    // Reserves the item's whole quantity at its reservation place, or its
    // components' in tree mode.
    static void ReservaItemPedido(TItemPedidoSaida* item);
    // Removes the item's reservation (in tree mode with the order's open
    // requisitions, all or nothing).
    static void CancelaReservaItemPedido(TItemPedidoSaida* item);
    // Billing consumed the quantity of the item (of each component, times
    // its quantity, in tree mode).
    static void BaixaReservaItemPedido(TItemPedidoNota* item, const TKxDecimal& quantidade);
    // A cancelled note gives the quantity back; what was consumed never goes below 0.
    static void EstornaBaixaReservaItemPedido(qint64 item, const TKxDecimal& quantidade);
    // What is still reserved for the item at its place; 0 when nothing.
    static TKxDecimal SaldoReservaItemPedido(qint64 item);
    // Saves and announces the requisition collected while the order was reserved.
    static void FinalizaRMGerada(TItemPedidoSaida* item);
    // Forgets the collected requisition after the order's transaction was rolled back.
    static void DescartaRMGerada();

    // Open queries (the caller owns them).
    static std::unique_ptr<TKxDataSet> ConsultaReservas(const QString& produtoDe, const QString& produtoAte, int local);
    static std::unique_ptr<TKxDataSet> ConsultaReservasPedidos(const QString& produto, int local);
    static std::unique_ptr<TKxDataSet> ConsultaReservasRM(const QString& produto, int local);

    // The place of the first place line of the physical operation; 0 when it has none.
    static int LocalReserva(int operFisica);
    static bool ModoArvore();
    static TPedidoReserva DadosPedido(TItemPedidoNota* item);
    // The product's components, per unit, in the order of the tree.
    static QVector<TRmComponente> Componentes(const QString& produto, qint64 pedidoNota);

private:
    static void ReservaItemPedidoArvore(TItemPedidoSaida* item);
    static void CancelaReservaItemPedidoArvore(TItemPedidoSaida* item);
    static void AvisaPendencias(const QString& texto);
};

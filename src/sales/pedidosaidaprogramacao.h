#pragma once

#include <QHash>
#include <QPair>
#include <QtGlobal>

#include <memory>
#include <unordered_map>
#include <vector>

class TPedidoNota;
class TPedidoSaida;

// The sales orders whose delivery schedules one save books, each read once
// however many of the save's notes bill it: what an earlier note booked is
// already in the rows a later note links. Lives inside the save's
// transaction and never beyond it.
class TProgramacaoPedidos final {
public:
    TProgramacaoPedidos();
    ~TProgramacaoPedidos();
    TProgramacaoPedidos(const TProgramacaoPedidos&) = delete;
    TProgramacaoPedidos& operator=(const TProgramacaoPedidos&) = delete;

    // The order, read on first use; empty when it does not exist.
    TPedidoSaida& Pedido(qint64 chave);
    // The order is no longer needed: a later Pedido reads it again.
    void Libera(qint64 chave);
    // The order item a note item bills, when the caller knows it: the
    // schedule rows of the note item's links are sought there first, and the
    // database is asked only for a row that item does not hold.
    void ItemFaturado(qint64 itemNota, qint64 pedido, qint64 itemPedido);
    // Adds what each schedule link of the note's items delivers to its
    // schedule row and writes the orders the note touched (validation off).
    void AtualizaProgramacao(TPedidoNota& nota);

private:
    std::unordered_map<qint64, std::unique_ptr<TPedidoSaida>> m_pedidos;
    QHash<qint64, QPair<qint64, qint64>> m_itensFaturados;  // note item: order, order item
};

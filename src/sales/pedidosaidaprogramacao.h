#pragma once

#include "kxvalues.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <unordered_map>
#include <vector>

class TItemPedidoSaida;
class TPedidoNota;
class TPedidoSaida;

// The versions of every row a sales order object reads (its header, items
// and each child table, as the object itself queries them), taken by one
// statement. Two equal signatures of an order mean that no change to those
// rows was committed between the two readings: an object read after the
// first holds what it would read at the second.
namespace assinaturapedido {
// Empty when the order has no row, or when the object reads a table the
// signature cannot cover (then it never matches).
QString Le(qint64 pedido);
} // namespace assinaturapedido

// One schedule link of a note as its maker made it: the order item it bills
// and what it delivers from which of that item's schedule rows.
struct TEntregaProgramacao {
    qint64 Pedido = 0;
    qint64 ItemPedido = 0;
    qint64 Programacao = 0;
    TKxDecimal Quantidade;
};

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

    // An order the caller read before the save, with the signature of its
    // rows taken just before that read. Pedido uses it instead of reading
    // the order again when it holds no change of its own and the signature
    // read then, in the save's transaction, is the same. Not owned; it must
    // outlive this object.
    void Empresta(TPedidoSaida& pedido, const QString& assinatura);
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
    // The same for a saved note whose links are exactly `entregas`, in the
    // order of its items, as the one who linked them knows: nothing of the
    // note is walked.
    void AtualizaProgramacao(const std::vector<TEntregaProgramacao>& entregas);

private:
    // Adds one link's quantity to schedule row `linha` of the current item
    // of `itensPedido`, and notes the order among those to write.
    void Entrega(TPedidoSaida& pedido, TItemPedidoSaida& itensPedido, qint64 chavePedido, qint64 chaveItem,
                 qint64 linha, const TKxDecimal& quantidade, std::vector<qint64>& escritos);
    // Writes each order once, with validation off.
    void GravaPedidos(const std::vector<qint64>& escritos);
    struct TEmprestado {
        TPedidoSaida* Pedido = nullptr;
        QString Assinatura;
    };
    std::unordered_map<qint64, TPedidoSaida*> m_emUso;
    std::unordered_map<qint64, std::unique_ptr<TPedidoSaida>> m_lidos;
    std::unordered_map<qint64, TEmprestado> m_emprestados;
    QHash<qint64, QPair<qint64, qint64>> m_itensFaturados;  // note item: order, order item
};

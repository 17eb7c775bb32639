#pragma once

#include "kxvalues.h"

#include <memory>

class TItemPedidoNota;
class TItemProgramacaoEntrega;
class TKxConnection;
class TPedidoEntrada;

// The replanning of one purchase-order item's deliveries, inside one
// transaction that stays open while the user works: its open schedule rows
// are closed at once, new rows spread what they still lacked, and Aplica
// commits both together while Descarta leaves the schedule as it was.
class TReprogramacaoEntregaItem final {
public:
    TReprogramacaoEntregaItem();
    ~TReprogramacaoEntregaItem();  // rolls back what was not applied
    TReprogramacaoEntregaItem(const TReprogramacaoEntregaItem&) = delete;
    TReprogramacaoEntregaItem& operator=(const TReprogramacaoEntregaItem&) = delete;

    static const QString MsgProgramacaoFinalizada;
    static const QString MsgSemQuantidade;

    // Starts the transaction, loads the order, closes the item's open rows
    // and leaves only the rows added from now on visible.
    void Inicia(qint64 pedido, qint64 item);

    TItemProgramacaoEntrega* Programacoes() const;
    // What the closed rows still lacked.
    TKxDecimal QuantidadeAReprogramar() const { return m_aReprogramar; }
    // What the new rows schedule as they stand, edits included.
    TKxDecimal QuantidadeReprogramada() const;
    bool PossuiNovas() const;

    // A new row preset to what is left; false (and the message shown) when
    // nothing is left. A screen whose navigator appends the row itself calls
    // AntesNova before and AposNova after the append.
    bool Nova();
    void AntesNova();
    bool AposNova();
    // Refuses the edit of a closed row.
    void VerificaEdicao() const;

    // Saves the closed and the new rows and commits.
    void Aplica();
    // Rolls back: the earlier rows are open again.
    void Descarta();
    bool Ativa() const { return m_ativa; }

private:
    void FinalizaProgramacoes();

    TKxConnection* m_conexao = nullptr;
    std::unique_ptr<TPedidoEntrada> m_pedido;
    TItemPedidoNota* m_item = nullptr;
    TKxDecimal m_aReprogramar;
    TKxDecimal m_reprogramadaAntes;
    bool m_ativa = false;
};

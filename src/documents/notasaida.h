#pragma once

#include "nota.h"

#include <QPointer>

#include <functional>

class TCliForEndereco;
class TItemNotaSaida;
class TItemPedidoNota;
class TNotaEndPrestServico;
class TTabelaPreco;

// An outgoing note: status, delivery address, price table, contact and exit
// date, and where its services were rendered (child "NotaEndPrestServico").
// Its status and electronic note decide whether it may still be edited.
class TNotaSaida : public TNota {
    Q_OBJECT
public:
    enum TColumnNotaSaida : int {
        pk_pedidoNotaSaida = notaUltimaColuna + 1,
        fk_notaSaidaStatus,
        fk_endEntrega,
        seuPedido,
        nossoPedido,
        referencia,
        fk_tabPreco,
        fk_contatoCliFor,
        dataSaida,
        dataCancelamento,
        HoraSaida,
    };

    Q_INVOKABLE explicit TNotaSaida(QObject* owner = nullptr);
    ~TNotaSaida() override;

    TItemNotaSaida* GetItems() const;
    TNotaEndPrestServico* GetNotaEndPrestServico() const;
    TTabelaPreco* GetTabPreco();
    TCliForEndereco* GetEndEntrega();

    // Whether the note may be edited in its status (validation on).
    bool EdicaoPermitida();

    // Processes of areas above this one, each skipped while it is empty: the
    // standard messages of the items' CFOPs, formulas and client, run after
    // each post of the note (limpar: drop the standard messages first); and
    // the Simples Nacional CSOSN of an item, run as the last step before an
    // item of an outgoing or incoming note is posted.
    struct THooks {
        std::function<void(TNotaSaida* nota, bool limpar)> GeraMensagens;
        std::function<void(TItemPedidoNota* item)> AtualizaCSOSN;
    };
    static THooks Hooks;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    void CliForChange() override;
    virtual void TabPrecoChange();

private:
    QPointer<TTabelaPreco> m_tabPreco;
    QPointer<TCliForEndereco> m_endEntrega;
};

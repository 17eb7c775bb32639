#pragma once

#include "nota.h"

#include <QPointer>

class TCliForEndereco;
class TItemNotaSaida;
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

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    void CliForChange() override;
    virtual void TabPrecoChange();

private:
    QPointer<TTabelaPreco> m_tabPreco;
    QPointer<TCliForEndereco> m_endEntrega;
};

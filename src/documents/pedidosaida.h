#pragma once

#include "pedido.h"

#include <QPointer>

class TCliForEndereco;

// A sales order (or quotation): price table, validity, status, delivery
// address and contact of the client. The sales area completes its life
// cycle; the tax engine reads its class and its delivery address.
class TPedidoSaida : public TPedido {
    Q_OBJECT
public:
    enum TColumnPedidoSaida : int {
        pk_pedidoNotaSaida = pedidoUltimaColuna + 1,
        fk_tabPreco,
        dataValidade,
        fk_PedidoSaidaStatus,
        fk_endEntrega,
        fk_contatoCliFor,
    };

    Q_INVOKABLE explicit TPedidoSaida(QObject* owner = nullptr);
    ~TPedidoSaida() override;

    TCliForEndereco* GetEndEntrega();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;

private:
    QPointer<TCliForEndereco> m_endEntrega;
};

#pragma once

#include "pedido.h"

// A purchase order: price table, validity, status and buyer. The purchasing
// area completes its life cycle; the tax engine reads its class.
class TPedidoEntrada : public TPedido {
    Q_OBJECT
public:
    enum TColumnPedidoEntrada : int {
        pk_pedidoNotaEntrada = pedidoUltimaColuna + 1,
        fk_tabPreco,
        dataValidade,
        fk_PedidoEntradaStatus,
        fk_Comprador,
    };

    Q_INVOKABLE explicit TPedidoEntrada(QObject* owner = nullptr);
    // With order items (billed quantity, delivery schedule) where a process
    // needs them.
    TPedidoEntrada(QObject* owner, const TClasseItem& classeItem);
    ~TPedidoEntrada() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};

#pragma once

#include <QtGlobal>

// Where a delivery-schedule row or an order item belongs. Class functions
// only; each reads the default connection.
class TItemProgramacaEntregaDAO final {
public:
    TItemProgramacaEntregaDAO() = delete;

    // The order and order item of a schedule row; both 0 without a row.
    static void GetItemPedidoDaProgramacao(qint64 programacao, qint64& pedido, qint64& item);
    // The order of an order item; 0 without a row.
    static void GetPedidoDoItem(qint64 item, qint64& pedido);
};

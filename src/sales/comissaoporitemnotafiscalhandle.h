#pragma once

#include <QDate>
#include <QtGlobal>

// The sellers who earn commission on each item of an order or note (rows of
// ItemPedidoNotaVendedor). In this form it only proposes them when a document
// is saved. Works inside the caller's transaction.
class TComissaoPorItemNotaFiscalHandle final {
public:
    // The sellers already holding item shares of the document, or else the
    // client's proposal (as per note); each of them gets a share of every
    // item it has none of yet.
    void GeraAutomatico(qint64 cliente, qint64 documento, const QDate& data);
};

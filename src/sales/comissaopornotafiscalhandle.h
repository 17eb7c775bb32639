#pragma once

#include <QDate>
#include <QVector>
#include <QtGlobal>

// The sellers who earn commission on a whole order or note (rows of
// PedidoNotaVendedor). In this form it only proposes them when a document is
// saved: the client's active sellers and the sellers related to them on the
// document's date. Works inside the caller's transaction.
class TComissaoPorNotaFiscalHandle final {
public:
    // The client's active sellers (FATVENDEDORCLIENTE, in the order read),
    // then the sellers related to any of the client's sellers (relationship
    // type 3 valid on the date), each once.
    static QVector<qint64> VendedoresCliente(qint64 cliente, const QDate& data);

    // A document that already names its sellers keeps them; otherwise it
    // receives the client's proposal, each seller on every instalment.
    void GeraAutomatico(qint64 cliente, qint64 documento, const QDate& data);
};

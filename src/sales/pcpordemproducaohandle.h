#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

// Production orders (PCPOP) as the sales orders need them until production
// has an area of its own: one order per released item that the plant makes,
// with the logged user and status 1 (open). Works in the caller's transaction.
class TPCPOrdemProducaoHandle final {
public:
    TPCPOrdemProducaoHandle() = delete;

    // Production order statuses the sales processes read.
    enum TStatus : int { StatusAberta = 1, StatusFechada = 5 };

    // The new production order's key.
    static qint64 GeraOrdemProducao(int empresa, int fkOf, const QString& descricao, const TKxDecimal& quantidade,
        const QString& numeroPedido, const QString& produto, const QString& origem, const QDate& dataEntrega,
        const QDate& data, int fkOs, qint64 itemPedido, int fkGrupoLote);

    // An order for a material requisition's delivery line (origin "RM"),
    // tied to the requisition item and line; the document text is the
    // requisition's number and the requester goes into the description.
    static qint64 GeraOrdemProducao(int empresa, qint64 rmItem, qint64 itemPedido, const TKxDecimal& quantidade,
        const QString& documento, const QString& produto, const QString& solicitante, const QDate& dataEntrega,
        const QDate& data, qint64 rmItemProgEntrega);

    // The first production order of the sales order's items already in
    // production (status 3 or above); 0 when there is none.
    static qint64 OrdemEmProcessoDoPedido(qint64 pedidoNota);
};

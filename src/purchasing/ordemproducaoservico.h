#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <memory>

// What purchasing asks of production orders, which live above it (in sales
// until production has an area of its own): installed at start by
// InstalaVendas. Every call works inside the caller's transaction.
class TOrdemProducaoServico {
public:
    virtual ~TOrdemProducaoServico();

    // The first production order of the sales order's items already in
    // production (status 3 or above); 0 when there is none.
    virtual qint64 OrdemEmProcessoDoPedido(qint64 pedidoNota) = 0;
    // A production order for a requisition's delivery line, in status 1 for
    // the logged user; its key.
    virtual qint64 GeraOrdemProducaoRM(int empresa, qint64 rmItem, qint64 itemPedido, const TKxDecimal& quantidade,
                                       const QString& documento, const QString& produto, const QString& solicitante,
                                       const QDate& dataEntrega, const QDate& data, qint64 rmItemProgEntrega) = 0;
};

void InstalaOrdemProducaoServico(std::unique_ptr<TOrdemProducaoServico> servico);
// The installed service; refused with a message when none was installed.
TOrdemProducaoServico* OrdemProducaoServico();

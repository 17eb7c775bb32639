#pragma once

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
};

void InstalaOrdemProducaoServico(std::unique_ptr<TOrdemProducaoServico> servico);
// The installed service; refused with a message when none was installed.
TOrdemProducaoServico* OrdemProducaoServico();

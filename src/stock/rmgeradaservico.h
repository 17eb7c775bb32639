#pragma once

#include "kxvalues.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <memory>

class TItemPedidoSaida;

// One component of an ordered product for the requisitions of a product-tree
// reservation: its code, its quantity per unit of the ordered product and the
// order it serves.
struct TRmComponente {
    QString Produto;
    TKxDecimal Qtd;
    qint64 PedidoNota = 0;
};

// The material requisitions that sales orders short of stock generate. Stock
// reserves and decides when a requisition is needed; purchasing, which keeps
// requisitions, builds and saves them. Purchasing installs its implementation
// at start (InstalaCompras); every call works inside the caller's transaction.
class TRmGeradaServico {
public:
    virtual ~TRmGeradaServico();

    // The requisition collected for the current order, created on first need
    // for the order; true when one is being collected.
    virtual void CriaRMGerada(qint64 pedidoNota) = 0;
    virtual bool TemRMGerada() const = 0;
    // Adds the sales item, with its delivery lines, to the collected requisition.
    virtual void AdicionaItemRMGerada(TItemPedidoSaida* item) = 0;
    // Adds the item's components (item quantity times each component's) to
    // the collected requisition.
    virtual void AdicionaArvoreRMGerada(const QVector<TRmComponente>& componentes, TItemPedidoSaida* item) = 0;
    // Posts the collected requisition, checking it; it is written when finished.
    virtual void SalvaRMGerada() = 0;
    // Saves and announces the collected requisition, gives it the next
    // priority and forgets it; nothing without one.
    virtual void FinalizaRMGerada(TItemPedidoSaida* item) = 0;
    // Forgets the collected requisition unsaved: the caller's transaction was
    // rolled back, and a retried save collects it again.
    virtual void DescartaRMGerada() = 0;

    // One requisition per unit of the item quantity, each with the components' per-unit quantities.
    virtual void GeraRMPorUnidade(const QVector<TRmComponente>& componentes, TItemPedidoSaida* item) = 0;
    // One requisition with item quantity times each component's.
    virtual void GeraRMArvore(const QVector<TRmComponente>& componentes, TItemPedidoSaida* item) = 0;

    // Deletes every requisition of the order, with its items, lines and
    // priority rows, when all of them are still open (status 1); otherwise
    // deletes none and answers false.
    virtual bool ExcluiRMsAbertasPedido(qint64 pedidoNota) = 0;
};

// Installs the implementation (nil removes it).
void InstalaRmGeradaServico(std::unique_ptr<TRmGeradaServico> servico);
// The installed implementation; refused with a message when none is.
TRmGeradaServico* RmGeradaServico();
bool RmGeradaServicoInstalado();

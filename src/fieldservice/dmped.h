#pragma once

class TKxDataSet;

// The data sets of the sales orders the equipment processes write: the
// header, its items and its salesmen, each selected by the order's key
// (parameter PK_Pedido). One per program, made on the first order generated;
// each use takes the default connection of the moment.
class TDmPed final {
public:
    TDmPed();
    ~TDmPed();
    TDmPed(const TDmPed&) = delete;
    TDmPed& operator=(const TDmPed&) = delete;

    TKxDataSet* qPedido();
    TKxDataSet* qPedidoItem();
    TKxDataSet* qVendedorPedido();

    // Closes a data set, gives it the order key and opens it.
    static void Abre(TKxDataSet* dataSet, qint64 pedido);

private:
    TKxDataSet* Prepara(TKxDataSet* dataSet);

    TKxDataSet* m_pedido;
    TKxDataSet* m_pedidoItem;
    TKxDataSet* m_vendedorPedido;
};

TDmPed* DmPed();

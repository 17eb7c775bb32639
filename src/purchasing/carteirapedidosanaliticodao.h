#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The filters of the open purchase-order portfolio.
struct TFiltroCarteiraPedidos {
    QString ProdutoInicial;  // empty: every product
    QString ProdutoFinal;
    int Fornecedor = 0;
    bool TodosFornecedores = false;
    QDate DataInicial;  // null: every scheduled date
    QDate DataFinal;
    bool PedidosFinalizados = false;  // fully served orders too
    bool ItensFinalizados = false;    // finished delivery lines too
};

// One row per delivery line of the company's purchase orders, with SALDO
// selected as 0 for the handle to fill.
class TCarteiraPedidosAnaliticoDAO final {
public:
    static TSqlComando SqlCarteira(int empresa, const TFiltroCarteiraPedidos& filtro);
};

class TCarteiraPedidosAnaliticoFacade final {
public:
    static TSqlComando SqlCarteira(int empresa, const TFiltroCarteiraPedidos& filtro)
    {
        return TCarteiraPedidosAnaliticoDAO::SqlCarteira(empresa, filtro);
    }
};

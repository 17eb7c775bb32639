#pragma once

#include "entidadecustom.h"
#include "kxvalues.h"

#include <QString>

// One item of a generated order, in the order of GeraItemPedido's arguments.
struct TDadosPedidoItem {
    QString Macro;
    QString Descricao;
    QString DescricaoRed;
    QString Produto;
    QString UnidadeFisica;
    QString TipoItem;
    QString Consumo;
    qint64 ClasFiscal = 0;
    qint64 OperNota = 0;
    qint64 LocalEstoque = 0;
    int NumeroItem = 0;
    TKxDecimal Quantidade;
    TKxDecimal PrecoUnitario;
    TKxDecimal PrUnitarioReal;
    TKxDecimal TotalItem;
    TKxDecimal PesoLiquido;
    TKxDecimal PesoBruto;
};

// Adds one item to the order that is the current row of the order header
// data set (the one TClassGeraPedido::GeraPedido just made) and applies it.
// No tax is computed here.
class TClassGeraPedidoItem : public TEntidadeCustom {
public:
    TClassGeraPedidoItem() = default;

    void GeraItemPedido(const TDadosPedidoItem& dados);

protected:
    void DefineEntity() override;
};

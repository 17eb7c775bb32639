#pragma once

#include "kxvalues.h"

#include <QString>
#include <QVector>

// One component of an exploded product tree. Unidade is the stock unit of the
// product it was exploded from, as the callers of the explosion expect;
// UnidadeComponente is the component's own stock unit, the unit its stock
// movements are kept in.
struct TArvoreProdutoNo {
    QString Produto;
    TKxDecimal Quantidade;
    QString Unidade;
    QString UnidadeComponente;
    TKxDecimal ValorUnitario;
};

// The components a product tree explodes into, in the order the tree lists them.
class TArvoreProduto : public QVector<TArvoreProdutoNo> {
};

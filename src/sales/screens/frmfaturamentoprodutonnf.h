#pragma once

#include "frmfaturamentonnf.h"

// "Faturamento por Produto": billing against cancellations, report by product.
class TFrmFaturamentoProdutoNNF final : public TFrmFaturamentoNNF {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmFaturamentoProdutoNNF(QWidget* parent = nullptr)
        : TFrmFaturamentoNNF(TTipoFaturamento::Produto, parent)
    {
    }
};

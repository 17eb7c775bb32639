#pragma once

#include "frmfaturamentonnf.h"

// "Faturamento por Dia ": billing against cancellations, report by day.
class TFrmFaturamentoDiaNNF final : public TFrmFaturamentoNNF {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmFaturamentoDiaNNF(QWidget* parent = nullptr)
        : TFrmFaturamentoNNF(TTipoFaturamento::Dia, parent)
    {
    }
};

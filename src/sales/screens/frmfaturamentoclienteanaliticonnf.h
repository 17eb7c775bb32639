#pragma once

#include "frmfaturamentonnf.h"

// "Relatorio Faturamento por Cliente Analítico": billing against cancellations, report by client, item by item.
class TfrmFaturamentoClienteAnaliticoNNF final : public TFrmFaturamentoNNF {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmFaturamentoClienteAnaliticoNNF(QWidget* parent = nullptr)
        : TFrmFaturamentoNNF(TTipoFaturamento::ClienteAnalitico, parent)
    {
    }
};

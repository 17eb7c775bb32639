#pragma once

#include "frmfaturamentonnf.h"

// "Relatório Faturamento por Cliente": billing against cancellations, report by client, one row per note.
class TfrmFaturamentoClienteNNF final : public TFrmFaturamentoNNF {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmFaturamentoClienteNNF(QWidget* parent = nullptr)
        : TFrmFaturamentoNNF(TTipoFaturamento::Cliente, parent)
    {
    }
};

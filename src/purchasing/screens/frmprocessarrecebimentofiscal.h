#pragma once

#include "frmprocessarrecebimento.h"

// "Recebimento Fiscal": the fiscal booking of physically received incoming
// notes (payable titles, retained taxes, numbering), one note at a time.
class TFrmProcessarRecebimentoFiscal final : public TFrmProcessarRecebimento {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmProcessarRecebimentoFiscal(QWidget* parent = nullptr);

    void ProcessarRecebimento() override;
};

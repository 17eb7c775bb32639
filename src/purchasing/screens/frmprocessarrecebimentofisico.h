#pragma once

#include "frmprocessarrecebimento.h"

// "Recebimento Físico": the arrival of the goods of incoming notes (stock,
// batches, order links), one note at a time; a user with the right to the
// fiscal receipt is offered it for the same note, in a second transaction.
class TFrmProcessarRecebimentoFisico final : public TFrmProcessarRecebimento {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmProcessarRecebimentoFisico(QWidget* parent = nullptr);

    void ProcessarRecebimento() override;
};

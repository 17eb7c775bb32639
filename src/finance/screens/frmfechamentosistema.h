#pragma once

#include "formpadraogeral.h"

class QDateEdit;
class QPushButton;
class TKxEdit;

// The system closing date: shows the latest closed date, closes a later one
// or undoes the latest. What is closed can no longer be changed on the
// register screens nor reconciled.
class TFrmFechamentoSistema final : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TFrmFechamentoSistema(QWidget* parent = nullptr);
    ~TFrmFechamentoSistema() override;

    TKxEdit* edUltimo;
    TKxEdit* edNovaData;
    QDateEdit* DTPNovaData;
    QPushButton* btnFech;
    QPushButton* btnCancFech;

    void MostraUltimoFechamento();
    void btnFechClick();
    void btnCancFechClick();
};

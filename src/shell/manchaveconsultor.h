#pragma once

#include "formpadraogeral.h"

class QPushButton;
class TKxEdit;

// "Informe a chave de Consultor do Kova": the consultant types the key before
// a maintenance action goes on. The key is checked against the one an
// administrator set (TChaveConsultor); a wrong key keeps the dialog open.
class TmanChaveConsultor final : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmanChaveConsultor(QWidget* parent = nullptr);
    ~TmanChaveConsultor() override;

    // Button handlers, also for tests.
    void OkClick();
    void CancelClick();

    TKxEdit* chave;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// True when the consultant's key was typed and accepted. While no key is set
// nobody passes: the user is told so and the dialog is not shown.
bool PedeChaveConsultor();

#pragma once

#include "formpadraogeral.h"

class QPushButton;
class TfraSel;

// The company dialog of the query screens: the user's companies with check
// marks. The caller binds the list to its data set and to its list of chosen
// keys, which checking and unchecking edit at once, so the choice stands
// however the dialog is closed.
class TFrmSelEmpresa : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TFrmSelEmpresa(QWidget* parent = nullptr);
    ~TFrmSelEmpresa() override;

    // "&OK": closes when at least one company is chosen, else says so and stays.
    void btnOKClick();
    // Closing by the window (or Esc) warns of an empty choice and closes anyway.
    void reject() override;

    TfraSel* fraSel1;
    QPushButton* btnOK;
    QPushButton* btnTodos;
    QPushButton* btnNenhum;

protected:
    void FormShow() override;

private:
    // False, after the warning, when no company is chosen.
    bool VerificaSelecao();
};

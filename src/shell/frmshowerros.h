#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class TBusiness;
class TBusinessValidationMessage;

// "Tratamento de Erros": the validation messages of a refused row; the user
// picks one to correct.
class TfrmShowErros : public QDialog {
    Q_OBJECT
public:
    TfrmShowErros(TBusiness* business, QWidget* form);

    // Shows the list modally; the chosen message, or nullptr.
    static TBusinessValidationMessage* Execute(TBusiness* business, QWidget* form);
    // Runs the modal dialog; tests replace it so that nothing waits.
    static std::function<int(TfrmShowErros*)>& ModalRunner();

    void FormActivate();
    void btOkClick();
    void LVDblClick() { btOkClick(); }
    void btCancelarClick();
    TBusinessValidationMessage* Escolhida() const { return m_escolhida; }

    QLabel* pnlInfo;
    QTreeWidget* LV;
    QPushButton* btOk;
    QPushButton* btCancelar;

private:
    TBusiness* m_business;
    QWidget* m_form;
    TBusinessValidationMessage* m_escolhida = nullptr;
    bool m_filled = false;
};

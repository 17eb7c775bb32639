#pragma once

#include "formpadraogeral.h"

#include <functional>

class QPushButton;
class TKxComboBox;
class TKxDataSet;

// "Seleção de Empresa": the session company among those the user may use (an
// administrator sees every company). A user whose current company is not
// allowed must choose one: Cancel is then disabled and closing is refused.
class TmanLoginEmpresa final : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmanLoginEmpresa(QWidget* parent = nullptr);
    ~TmanLoginEmpresa() override;

    // The current session company is among the listed companies.
    bool EmpresaAtualPermitida() const;
    // No company at all for this user.
    bool SemEmpresas() const;
    // What the first show does: selects the current company, sizes the
    // dialog, enables Cancel; with no company tells the user and ends the
    // program. Runs once.
    void Prepara();

    TKxComboBox* Empresa;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    TKxDataSet* qEmpresas;

    // Ran when the user has no company: the program ends. Tests replace it.
    static std::function<void()> Encerra;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void OkClick();
    bool PodeFechar();
    bool m_ativado = false;
};

// Runs the dialog: shown always, or when automatic only when the session
// company is not one of the user's. Answers false when the user has no company
// (the program ends).
bool SelecionaEmpresa(bool automatica);

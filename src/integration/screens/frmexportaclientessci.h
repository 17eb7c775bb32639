#pragma once

#include "grfrmpadraowizard.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// "Exportação de Clientes e Fornecedores - Padrão SCI": the accounting
// package's party file of clients or suppliers.
class TFrmExportaClientesSCI final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmExportaClientesSCI(QWidget* parent = nullptr);
    ~TFrmExportaClientesSCI() override;

    QComboBox* cboCliFor;
    QLineEdit* edtCaminho;
    QToolButton* btnCaminho;
    QWidget* tsExportar;
    QLabel* lblResultado;

protected:
    void PaginaExibida(QWidget* sheet) override;
};

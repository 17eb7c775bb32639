#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TKxDataSource;
class TKxDbGrid;
class TOrcamentoLiberacaoHandle;

// "Liberar Orçamentos": the user picks a date and clients, ticks their open
// quotations and releases them in batch, each in a transaction of its own.
class TfrmLiberarOrcamentos final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TfrmLiberarOrcamentos(QWidget* parent = nullptr);
    ~TfrmLiberarOrcamentos() override;

    TOrcamentoLiberacaoHandle* Handle() const { return m_handle.get(); }

    // Handlers, also for tests.
    void CarregaOrcamentos();
    void MarcaTodos(bool marcar);
    void LiberaMarcados();
    void DetalhesOrcamento();

    QLineEdit* pkEmpresa;
    QDateEdit* dtpProcessamento;
    QWidget* TbsClientes;
    QCheckBox* cbTodosClientes;
    TKxDbGrid* dbgClientes;
    QLabel* pnlClientes;
    QWidget* TbsOrcamento;
    TKxDbGrid* dbgOrcamento;
    QPushButton* BitBtn1;
    QPushButton* btDetalhesNota;
    QPushButton* BtnMarcarTodos;
    QPushButton* BtnDesmarcarTodos;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TOrcamentoLiberacaoHandle> m_handle;
    TKxDataSource* m_dsClientes;
    TKxDataSource* m_dsOrcamentos;
};

#pragma once

#include "frmliberarbase.h"

#include <memory>

class QLabel;
class TOrcamentoLiberacaoHandle;

// "Liberar Orçamentos": the user picks a date and clients, ticks their open
// quotations and releases them in batch, each in a transaction of its own.
class TfrmLiberarOrcamentos final : public TFrmLiberarBase {
    Q_OBJECT
public:
    explicit TfrmLiberarOrcamentos(QWidget* parent = nullptr);
    ~TfrmLiberarOrcamentos() override;

    TOrcamentoLiberacaoHandle* Handle() const { return m_handle.get(); }

    // Handlers, also for tests.
    void CarregaOrcamentos();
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
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void Libera(const QVector<qint64>& chaves, const std::function<void()>& passo) override;
    // The handle reads the list again whatever happens: those released
    // before a refusal leave it.
    void ReleLista() override;
    void DepoisDeFalhar() override { ReleLista(); }

private:
    std::unique_ptr<TOrcamentoLiberacaoHandle> m_handle;
    TKxDataSource* m_dsClientes;
};

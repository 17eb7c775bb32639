#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QDateEdit;
class QLineEdit;
class QPushButton;
class TKxDataSource;
class TKxDbGrid;
class TProcessarRecebimentoHandle;

// What the physical and the fiscal goods-receipt wizards share: the filter
// page, the list of notes waiting for the step and its two buttons, and the
// closing page. Each note is received on its own, in one transaction.
class TFrmProcessarRecebimento : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    TFrmProcessarRecebimento(int tipo, const QString& textoFiltros, QWidget* parent = nullptr);
    ~TFrmProcessarRecebimento() override;

    TProcessarRecebimentoHandle* Handle() const { return m_handle.get(); }

    // Handlers, also for tests.
    void EditarNota();
    virtual void ProcessarRecebimento() = 0;

    QLineEdit* edtEmpresa;
    QDateEdit* dtpEmissao;
    QWidget* tbsNotas;
    TKxDbGrid* gridNotas;
    QPushButton* btnEditarNota;
    QPushButton* btnProcessar;
    QWidget* tbsProcessamento;

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;
    // The list read again and shown; the buttons follow it.
    void CarregaNotas();
    // The key of the current note; refused when the list is empty.
    qint64 NotaSelecionada() const;
    void AtualizaBotoes();

    const int m_tipo;
    std::unique_ptr<TProcessarRecebimentoHandle> m_handle;
    TKxDataSource* m_dsNotas;
};

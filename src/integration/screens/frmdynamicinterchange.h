#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QLabel;
class QPushButton;
class TKxDataSource;
class TKxDbGrid;
class TNotaSaidaIntegHandle;

// "Kova Dynamic Interchange": the orders waiting in the outside order
// system's staging table; the current one becomes an outgoing note that the
// user confirms on the note screen.
class TfrmDynamicInterchange final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmDynamicInterchange(QWidget* parent = nullptr);
    ~TfrmDynamicInterchange() override;

    // Handlers, also for tests.
    void CarregaPendentes();
    void Exclui();
    void Importa();
    TNotaSaidaIntegHandle* Handle() const { return m_handle.get(); }

    QWidget* tsDados;
    QWidget* tsImportacao;
    TKxDbGrid* dbgPendentes;
    QPushButton* btnExcluir;
    QLabel* lblResultado;

protected:
    void FormActivate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TNotaSaidaIntegHandle> m_handle;
    TKxDataSource* m_ds;
};

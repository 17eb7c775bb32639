#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Contrato de Exportação": which kinds of record go to the outside order
// system. Finish writes every kind at once; a failure changes none and keeps
// the screen open.
class TFrmContratoExportacaoNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmContratoExportacaoNNF(QWidget* parent = nullptr);
    ~TFrmContratoExportacaoNNF() override;

    // Handlers, also for tests.
    void CarregaContratos();
    void Finaliza();

    QWidget* tsEditar;
    TKxDbGrid* KxDbGrid1;

protected:
    void FormActivate() override;

private:
    std::unique_ptr<TKxDataSet> m_contratos;
    TKxDataSource* m_ds;
};

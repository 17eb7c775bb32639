#pragma once

#include "grfrmpadraowizard.h"

class QDateEdit;
class QLabel;
class TDespesaGerarTituloHandle;
class TKxDataSource;
class TKxDbGrid;

// "GerarTitulos": the open expenses of a period turned into payable titles,
// one per expense classification.
class TFrmDespesaGerarTituloNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmDespesaGerarTituloNNF(QWidget* parent = nullptr);
    ~TFrmDespesaGerarTituloNNF() override;

    QDateEdit* edtDataInicial;
    QDateEdit* edtDataFinal;
    QWidget* tsDespesas;
    QWidget* tsGerar;
    TKxDbGrid* grdDespesas;
    QLabel* lblResultado;
    TDespesaGerarTituloHandle* Handle() const { return m_handle; }

protected:
    void FormShow() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    TDespesaGerarTituloHandle* m_handle;
    TKxDataSource* m_ds;
};

#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;
class TKxDataSource;
class TKxDbGrid;
class TNFEEletronicaBufferHandle;

// "Retorno Nota Fiscal Eletronica": the city's return file read and shown with
// what cannot be imported, then imported whole in one transaction.
class TfrmNFEEletronicaImportNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmNFEEletronicaImportNNF(QWidget* parent = nullptr);
    ~TfrmNFEEletronicaImportNNF() override;

    QLineEdit* NomeArquivo;
    QToolButton* SpeedButton1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    TKxDbGrid* dbgNotas;
    QLabel* lblFinal1;
    QLabel* lblTot1;

    TNFEEletronicaBufferHandle* Buffer() const { return m_buffer.get(); }

protected:
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void TabSheet1Show();
    void TabSheet2Show();

    std::unique_ptr<TNFEEletronicaBufferHandle> m_buffer;
    TKxDataSource* dsErroTemp;
};

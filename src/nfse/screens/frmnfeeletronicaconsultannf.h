#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TNFEEletronicaConsultaHandle;

// "Consulta RPS / Nota Fiscal Eletrônica": the RPS sent within a period of
// transmission dates, with the NFS-e read back; the ticked ones are released
// to go in the next RPS file.
class TfrmNFEEletronicaConsultaNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmNFEEletronicaConsultaNNF(QWidget* parent = nullptr);
    ~TfrmNFEEletronicaConsultaNNF() override;

    TKxEdit* dataInicial;
    TKxEdit* dataFinal;
    QDateEdit* dtpDataInicial;
    QDateEdit* dtpDataFinal;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    TKxDbGrid* dbgNotas;
    QPushButton* btnMarcarTodos;
    QPushButton* btnDesmarcarTodos;
    QLabel* lblMarcadasReenvio;

    TNFEEletronicaConsultaHandle* Handle() const { return m_handle.get(); }
    void btnMarcarTodosClick();
    void btnDesmarcarTodosClick();

protected:
    void PaginaExibida(QWidget* sheet) override;

private:
    void TabSheet1Show();
    void TabSheet2Show();

    std::unique_ptr<TNFEEletronicaConsultaHandle> m_handle;
    TKxDataSource* m_dsNotas;
};

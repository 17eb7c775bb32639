#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class TEnvironmentPesist;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TKxLocateCode;
class TNFEEletronicaBufferHandle;
class TNFEEletronicaHandle;

// "Envio RPS - Nota Fiscal Eletrônica": the period, file and discrimination
// options; the notes that will go, with what keeps a note out; then the RPS
// file written and its notes recorded as sent.
class TfrmNFEEletronicaNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmNFEEletronicaNNF(QWidget* parent = nullptr);
    ~TfrmNFEEletronicaNNF() override;

    QWidget* Selecionar;
    QWidget* NotasSelecionadas;
    QWidget* Exportacao;
    QComboBox* pkEmpresa;
    QLineEdit* edPath;
    QToolButton* SpeedButton1;
    TKxEdit* dataInicial;
    TKxEdit* dataFinal;
    QDateEdit* dtpDataInicial;
    QDateEdit* dtpDataFinal;
    TKxLocateCode* lblSerieNota;
    QCheckBox* chValorUnitarioBruto;
    QCheckBox* chValorUnitarioLiquido;
    QCheckBox* chNumeroSeuPedido;
    QCheckBox* chEndereco;
    QCheckBox* CkbDemoFin;
    TKxDbGrid* dbgNotas;
    QLabel* lblExportar;

    TNFEEletronicaHandle* Handle() const { return m_handle.get(); }
    TNFEEletronicaBufferHandle* Buffer() const { return m_buffer.get(); }

    void CarregaPreferencias();
    void SalvaPreferencias();

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void SpeedButton1Click();
    void NotasSelecionadasShow();
    void ExportacaoShow();
    int EmpresaEscolhida() const;

    std::unique_ptr<TNFEEletronicaHandle> m_handle;
    std::unique_ptr<TNFEEletronicaBufferHandle> m_buffer;
    TEnvironmentPesist* m_ambiente = nullptr;
    TKxDataSet* m_serie;
    TKxDataSource* m_dsSerie;
    TKxDataSource* m_dsRPS;
};

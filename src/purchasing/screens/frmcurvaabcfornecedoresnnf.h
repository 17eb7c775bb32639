#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TCurvaABCFornecedoresBufferHandle;
class TDataMascarada;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TKxPieChart;

// "Curva ABC de Fornecedores": the largest suppliers of a company by their
// payable titles in a period (forecast or paid), in a grid, printed on the
// character grid and drawn as a pie.
class TFrmCurvaABCFornecedoresNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmCurvaABCFornecedoresNNF(QWidget* parent = nullptr);
    ~TFrmCurvaABCFornecedoresNNF() override;

    TCurvaABCFornecedoresBufferHandle* Buffer() const { return m_buffer.get(); }
    // "Quantidade Máxima" as a whole number: 10 when it holds none.
    int QuantidadeMaxima() const;
    int Empresa() const;
    void SetEmpresa(int empresa);

    // Handlers, also for tests.
    void tsConsultaShow();
    void tsComportamentoShow();
    void btnImprimirClick();

    TKxLocateCode* lcEmpresa;
    TDataMascarada* dtInicial;
    TDataMascarada* dtFinal;
    QCheckBox* chkSomentePagos;
    QLineEdit* edtQuantidade;
    QWidget* tsConsulta;
    TKxDbGrid* grdConsulta;
    QPushButton* btnImprimir;
    QWidget* tsComportamento;
    TKxPieChart* Chart;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TCurvaABCFornecedoresBufferHandle> m_buffer;
    std::unique_ptr<TKxClientDataSet> m_filtros;
    TKxDataSource* m_dsFiltros;
    TKxDataSource* m_ds;
    bool m_ativado = false;
};

#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TCurvaABCClienteBufferHandle;
class TfraPeriodo;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TKxPieChart;

// "Curva ABC de Cliente": the clients of a company ranked by the value of
// their titles in a period, shown in a grid, printed and drawn as a pie.
class TFrmCurvaABCClienteNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmCurvaABCClienteNNF(QWidget* parent = nullptr);
    ~TFrmCurvaABCClienteNNF() override;

    TCurvaABCClienteBufferHandle* Buffer() const { return m_buffer.get(); }
    // "Quantidade Máxima" as a number: 10 when it holds none.
    int QuantidadeMaxima() const;
    int Empresa() const;

    // Handlers, also for tests.
    void tsConsultaShow();
    void tsComportamentoShow();
    void btnImprimirClick();

    TKxLocateCode* lcEmpresa;
    TfraPeriodo* fraPeriodo;
    QLineEdit* edtQuantidade;
    QComboBox* cbFiltrarPor;
    QCheckBox* chkEndereco;
    QWidget* tsConsulta;
    TKxDbGrid* grdConsulta;
    QPushButton* btnImprimir;
    QWidget* tsComportamento;
    TKxPieChart* Chart;

protected:
    void FormCreate() override;
    void FormShow() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TCurvaABCClienteBufferHandle> m_buffer;
    std::unique_ptr<TKxClientDataSet> m_filtros;
    TKxDataSource* m_dsFiltros;
    TKxDataSource* m_ds;
    bool m_ativado = false;
};

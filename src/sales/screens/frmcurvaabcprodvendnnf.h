#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class TCurvaABCProdVendaBufferHandle;
class TfraPeriodo;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TKxPieChart;

// "Curva ABC de Produtos": the products the session company sold in a period,
// ranked by value or quantity, shown in a grid, printed and drawn as a pie.
class TFrmCurvaABCProdVendNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmCurvaABCProdVendNNF(QWidget* parent = nullptr);
    ~TFrmCurvaABCProdVendNNF() override;

    TCurvaABCProdVendaBufferHandle* Buffer() const { return m_buffer.get(); }
    // "Quantidade Máxima" as a number: 10 when it holds none.
    int QuantidadeMaxima() const;

    // Handlers, also for tests.
    void tsConsultaShow();
    void tsComportamentoShow();
    void btnImprimirClick();

    TKxLocateCode* lcEmpresa;
    TfraPeriodo* fraPeriodo;
    QLineEdit* edtQuantidade;
    QComboBox* cbOrdem;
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
    std::unique_ptr<TCurvaABCProdVendaBufferHandle> m_buffer;
    std::unique_ptr<TKxClientDataSet> m_filtros;
    TKxDataSource* m_dsFiltros;
    TKxDataSource* m_ds;
    bool m_ativado = false;
};

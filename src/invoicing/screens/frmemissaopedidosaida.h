#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TfraPeriodo;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Impressão de Pedidos em Lote": the sales orders of an issue period or of a
// client range, ticked and printed through one layout. The program's default
// printer, which the print dialog changes, is put back when the wizard goes
// away.
class TFrmEmissaoPedidoSaida final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmEmissaoPedidoSaida(QWidget* parent = nullptr);
    ~TFrmEmissaoPedidoSaida() override;

    bool PorCliente() const;
    TKxDataSet* Pedidos() const { return m_pedidos.get(); }

    // Handlers, also for tests.
    void RadioGroup1Click();
    void TbsListaPedidosShow();
    void MarcaTodos(bool marcar);
    void BitBtn4Click();

    QRadioButton* rbEmissao;
    QRadioButton* rbCliente;
    QGroupBox* GpbEmissao;
    TfraPeriodo* fraPeriodo;
    QGroupBox* GpbCliente;
    TKxLocateCode* FK_CLIFORInicio;
    TKxLocateCode* FK_CLIFORFinal;
    QComboBox* CbOrdem;
    QWidget* TbsListaPedidos;
    TKxDbGrid* DbgPedidos;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TKxDataSet> m_registro;
    std::unique_ptr<TKxDataSet> m_pedidos;
    TKxDataSource* m_dsRegistro;
    TKxDataSource* m_ds;
    QString m_impressoraPadrao;
    bool m_ativado = false;
};

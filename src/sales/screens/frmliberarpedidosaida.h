#pragma once

#include "alcadaliberacao.h"
#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TKxDataSource;
class TKxDbGrid;
class TPedidoSaidaLiberacaoHandle;

// "Liberação de Pedidos de Venda": the user picks clients, ticks their open
// orders and releases them in batch, within his approval limit for sales
// orders or after an authorisation asked of a superior. Each order is
// released in a transaction of its own.
class TfrmLiberarPedidoSaida final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmLiberarPedidoSaida(QWidget* parent = nullptr);
    ~TfrmLiberarPedidoSaida() override;

    TPedidoSaidaLiberacaoHandle* Handle() const { return m_handle.get(); }
    TAlcadaLiberacao& Alcada() { return m_alcada; }

    // Handlers, also for tests.
    void CarregaPedidos();
    void MarcaTodos(bool marcar);
    void LiberarPedidos();
    void SolicitarAutorizacao();
    void ReverAutorizacao();
    void DetalhesPedido();
    void AnaliseCredito();

    QLineEdit* edtEmpresa;
    QDateEdit* dtpEmissao;
    QWidget* tbsSelClientes;
    QCheckBox* chkTodosClientes;
    TKxDbGrid* gridClientes;
    QLabel* lblClientes;
    QWidget* tbsPedidos;
    TKxDbGrid* gridPedidos;
    QLabel* lblPedidos;
    QPushButton* btnLiberar;
    QPushButton* btnDetalhes;
    QPushButton* btnMarcarTodos;
    QPushButton* btnDesmarcarTodos;
    QPushButton* btnAnaliseCredito;
    QGroupBox* pnlAlcada;
    QPushButton* btnSolicitar;
    QPushButton* btnRever;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    QColor CorDaLinha(int linha) const;

    std::unique_ptr<TPedidoSaidaLiberacaoHandle> m_handle;
    TAlcadaLiberacao m_alcada;
    TKxDataSource* m_dsClientes;
    TKxDataSource* m_dsPedidos;
};

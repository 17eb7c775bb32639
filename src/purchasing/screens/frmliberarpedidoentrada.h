#pragma once

#include "alcadaliberacao.h"
#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TKxDataSource;
class TKxDbGrid;
class TPedidoCompraLiberacaoHandle;

// "Liberação de Pedidos de Compra": the user picks suppliers, ticks their
// orders waiting for release and releases them in batch, within his approval
// limit for purchase orders or after an authorisation asked of a superior.
// Each order is released in a transaction of its own, its limit judged again.
class TfrmLiberarPedidoEntrada final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmLiberarPedidoEntrada(QWidget* parent = nullptr);
    ~TfrmLiberarPedidoEntrada() override;

    TPedidoCompraLiberacaoHandle* Handle() const { return m_handle.get(); }
    TAlcadaLiberacao& Alcada() { return m_alcada; }
    // The font colour of a row of the order grid; invalid for the grid's own.
    QColor CorDaLinha(int linha) const;

    // Handlers, also for tests.
    void CarregaPedidos();
    void MarcaTodos(bool marcar);
    void LiberarPedidos();
    void SolicitarAutorizacao();
    void ReverAutorizacao();
    void DetalhesPedido();

    QLineEdit* edtEmpresa;
    QDateEdit* dtpEmissao;
    QWidget* tbsFornecedores;
    QCheckBox* chkTodosFornecedores;
    TKxDbGrid* gridFornecedores;
    QWidget* tbsPedidos;
    TKxDbGrid* gridPedidos;
    QPushButton* btnLiberar;
    QPushButton* btnDetalhes;
    QPushButton* btnMarcarTodos;
    QPushButton* btnDesmarcarTodos;
    QGroupBox* pnlAlcada;
    QPushButton* btnSolicitar;
    QPushButton* btnRever;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TPedidoCompraLiberacaoHandle> m_handle;
    TAlcadaLiberacao m_alcada;
    TKxDataSource* m_dsFornecedores;
    TKxDataSource* m_dsPedidos;
};

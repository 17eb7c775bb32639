#pragma once

#include "frmliberarbase.h"

#include <memory>

class TPedidoCompraLiberacaoHandle;

// "Liberação de Pedidos de Compra": the user picks suppliers, ticks their
// orders waiting for release and releases them in batch, within his approval
// limit for purchase orders or after an authorisation asked of a superior.
// Each order is released in a transaction of its own, its limit judged again.
class TfrmLiberarPedidoEntrada final : public TFrmLiberarBase {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmLiberarPedidoEntrada(QWidget* parent = nullptr);
    ~TfrmLiberarPedidoEntrada() override;

    TPedidoCompraLiberacaoHandle* Handle() const { return m_handle.get(); }

    // Handlers, also for tests.
    void CarregaPedidos();
    void LiberarPedidos() { LiberaMarcados(); }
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
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void ConfiguraAlcada(TAlcadaLiberacao& alcada) override;
    void Libera(const QVector<qint64>& chaves, const std::function<void()>& passo) override;
    // Whatever happens, the list is read again and marked afresh: the orders
    // released before a refusal stay released.
    void ReleLista() override { CarregaPedidos(); }
    void DepoisDeFalhar() override;

private:
    std::unique_ptr<TPedidoCompraLiberacaoHandle> m_handle;
    TKxDataSource* m_dsFornecedores;
};

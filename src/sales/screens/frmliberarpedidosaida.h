#pragma once

#include "frmliberarbase.h"

#include <memory>

class QLabel;
class TPedidoSaidaLiberacaoHandle;

// "Liberação de Pedidos de Venda": the user picks clients, ticks their open
// orders and releases them in batch, within his approval limit for sales
// orders or after an authorisation asked of a superior. Each order is
// released in a transaction of its own.
class TfrmLiberarPedidoSaida final : public TFrmLiberarBase {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmLiberarPedidoSaida(QWidget* parent = nullptr);
    ~TfrmLiberarPedidoSaida() override;

    TPedidoSaidaLiberacaoHandle* Handle() const { return m_handle.get(); }

    // Handlers, also for tests.
    void CarregaPedidos();
    void LiberarPedidos() { LiberaMarcados(); }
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
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void ConfiguraAlcada(TAlcadaLiberacao& alcada) override;
    void Libera(const QVector<qint64>& chaves, const std::function<void()>& passo) override;
    // Whatever happens, the list is read again: the orders released before a
    // failure stay released.
    void ReleLista() override { CarregaPedidos(); }
    void DepoisDeFalhar() override;

private:
    std::unique_ptr<TPedidoSaidaLiberacaoHandle> m_handle;
    TKxDataSource* m_dsClientes;
};

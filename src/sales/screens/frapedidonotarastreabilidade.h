#pragma once

#include <QFrame>

#include <memory>

class QLabel;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// The traceability of an order: what was raised for it (requisitions and the
// steps after them).
class TFraPedidoNotaRastreabilidade : public QFrame {
    Q_OBJECT
public:
    explicit TFraPedidoNotaRastreabilidade(QWidget* owner = nullptr);
    ~TFraPedidoNotaRastreabilidade() override;

    void CarregaPedido(qint64 pedido);

    TKxDbGrid* dbg = nullptr;
    QLabel* lblInfo = nullptr;
    TKxDataSet* Dados() const { return m_dados.get(); }

private:
    std::unique_ptr<TKxDataSet> m_dados;
    TKxDataSource* m_ds = nullptr;
};

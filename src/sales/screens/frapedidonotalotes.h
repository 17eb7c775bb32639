#pragma once

#include <QFrame>

#include <memory>

class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// The lot movements of one product in a document.
class TFraPedidoNotaLotes : public QFrame {
    Q_OBJECT
public:
    explicit TFraPedidoNotaLotes(QWidget* owner = nullptr);
    ~TFraPedidoNotaLotes() override;

    void CarregaLotes(qint64 documento, const QString& produto);

    TKxDbGrid* dbg = nullptr;
    TKxDataSet* Lotes() const { return m_lotes.get(); }

private:
    std::unique_ptr<TKxDataSet> m_lotes;
    TKxDataSource* m_ds = nullptr;
};

#pragma once

#include <QDialog>

#include <memory>

class TKxDataSource;
class TKxDbGrid;
class TKxDBEdit;
class TKxToolNavigator;
class TReprogramacaoEntregaItem;

// "Reprogramar Entrega": one purchase-order item's open deliveries closed
// and spread again over new rows. Closing asks whether to apply; No, or no
// new row, leaves the schedule as it was.
class TFrmReprogramacaoPedidoItem final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmReprogramacaoPedidoItem(QWidget* parent = nullptr);
    ~TFrmReprogramacaoPedidoItem() override;

    qint64 CodigoPedido = 0;
    qint64 CodigoItem = 0;

    // Opens the work on the item (the form's show); errors reach the caller.
    void Inicia();
    // The question of the close; true when the form may close.
    bool Encerra();
    TReprogramacaoEntregaItem* Reprogramacao() const { return m_reprogramacao.get(); }

    TKxToolNavigator* ToolNavigator1;
    TKxDbGrid* KxDbGrid1;
    QWidget* pnlDados;
    TKxDBEdit* QtdPrevista;
    TKxDBEdit* DataPrevisaoEntrega;

protected:
    void showEvent(QShowEvent* event) override;
    // Every way out (close, Esc) asks first.
    void done(int result) override;

private:
    void dsStateChange();

    std::unique_ptr<TReprogramacaoEntregaItem> m_reprogramacao;
    TKxDataSource* m_ds;
    bool m_iniciado = false;
};

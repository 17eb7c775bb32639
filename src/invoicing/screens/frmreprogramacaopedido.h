#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class TKxDataSource;
class TKxDbGrid;
class TLookUpForm;
class TReprogramacaoPedidoHandle;
class TFrmReprogramacaoPedidoItem;

// "Reprogramação de Pedido de Compra": the purchase order chosen through its
// search, its items and open deliveries, and the replanning of one item.
class TFrmReprogramacaoPedido final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmReprogramacaoPedido(QWidget* parent = nullptr);
    ~TFrmReprogramacaoPedido() override;

    TReprogramacaoPedidoHandle* Handle() const { return m_handle.get(); }
    qint64 Pedido() const { return m_pedido; }

    // Handlers, also for tests.
    void lkfPedidoCompraAfterExecute();
    void CarregaPedido();
    void SpeedButton1Click();

    // Runs the item form modally; tests replace it.
    static std::function<void(TFrmReprogramacaoPedidoItem*)> ExecutaItem;

    QLineEdit* numeroPedidoCompra;
    TLookUpForm* lkfPedidoCompra;
    QWidget* TbsItens;
    TKxDbGrid* grdItens;
    TKxDbGrid* grdProgramacoes;
    QPushButton* SpeedButton1;

protected:
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TReprogramacaoPedidoHandle> m_handle;
    TKxDataSource* m_dsItens;
    TKxDataSource* m_dsProgramacoes;
    qint64 m_pedido = 0;
};

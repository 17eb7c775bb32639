#pragma once

#include "grfrmpadraowizard.h"

#include <QString>

#include <memory>

class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Pedidos / Itens": the released items of a client's orders under
// processing operations, for a document of goods coming back; the chosen
// row's order, item, product and unit value go to the caller.
class TFrmPedidoConsomeProg final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmPedidoConsomeProg(QWidget* parent = nullptr);
    ~TFrmPedidoConsomeProg() override;

    // Inputs: the client and whether the document is an outgoing note
    // (sales-order items) or not (purchase-order items).
    qint64 CliFor = 0;
    bool NotaSaida = true;
    // Outputs: zero or empty when nothing was chosen.
    qint64 Pedido = 0;
    qint64 ItemPedido = 0;
    QString Produto;
    double VlrUnitario = 0;

    void MontaSQL();
    void DbgDblClick();
    void btnFinishClick();

    TKxDbGrid* Dbg;
    TKxDataSet* Dados() const { return m_dados.get(); }

protected:
    void FormShow() override;

private:
    std::unique_ptr<TKxDataSet> m_dados;
    TKxDataSource* m_ds;
};

#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TPedidoSaida;

// "Consulta de RM Geradas": the material requisitions raised for an order; a
// double click opens the chosen one on the requisition screen, read-only,
// once that screen is part of the program.
class TFrmPedidoSaidaRMNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmPedidoSaidaRMNNF(QWidget* parent = nullptr);
    ~TFrmPedidoSaidaRMNNF() override;

    static void Executa(TPedidoSaida* pedido);

    void SetPedido(TPedidoSaida* pedido) { m_pedido = pedido; }
    void FormActivate();
    void dbgDblClick();

    TKxDbGrid* dbg;
    TKxDataSet* qRMPedido() const { return m_rms.get(); }

protected:
    void FormShow() override;

private:
    TPedidoSaida* m_pedido = nullptr;
    std::unique_ptr<TKxDataSet> m_rms;
    TKxDataSource* m_ds;
};

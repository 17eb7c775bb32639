#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TPedidoSaida;

// "Consulta de Notas Geradas": the outgoing notes served from an order; a
// double click opens the chosen note on the note screen, read-only.
class TFrmPedidoSaidaNotasNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmPedidoSaidaNotasNNF(QWidget* parent = nullptr);
    ~TFrmPedidoSaidaNotasNNF() override;

    static void Executa(TPedidoSaida* pedido);

    void SetPedido(TPedidoSaida* pedido) { m_pedido = pedido; }
    // Reads the notes of the order.
    void FormActivate();
    // The note of the current row on its screen; nothing for a row of key 0.
    void dbgDblClick();

    TKxDbGrid* dbg;
    TKxDataSet* qNotasPedido() const { return m_notas.get(); }

protected:
    void FormShow() override;

private:
    TPedidoSaida* m_pedido = nullptr;
    std::unique_ptr<TKxDataSet> m_notas;
    TKxDataSource* m_ds;
};

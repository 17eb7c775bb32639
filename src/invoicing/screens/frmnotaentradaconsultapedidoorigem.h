#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TNotaEntrada;
class TPedidoEntrada;

// "Consulta Pedido Origem": the purchase orders whose items an incoming
// note received. A double click opens the order on the purchase-order
// screen, modally.
class TFrmNotaEntradaConsultaPedidoOrigem final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmNotaEntradaConsultaPedidoOrigem(TNotaEntrada* nota, QWidget* parent = nullptr);
    ~TFrmNotaEntradaConsultaPedidoOrigem() override;

    // Modal, on the note.
    static void Executa(TNotaEntrada* nota, QWidget* parent = nullptr);

    TKxDataSet* qPedidosNota() const { return m_pedidos.get(); }
    // Lists the note's orders again.
    void Abre();
    void dbgPedidosDblClick();

    // Opens the order on the purchase-order screen ("Pedido de Compra",
    // modal); tests put a recorder in its place.
    static std::function<void(TPedidoEntrada*)> AbrePedido;

    QWidget* tsPedidos;
    TKxDbGrid* dbgPedidos;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    TNotaEntrada* m_nota;
    std::unique_ptr<TKxDataSet> m_pedidos;
    TKxDataSource* m_dsPedidos;
};

#pragma once

#include "frmpedidodocumentoligado.h"

// "Consulta Notas Geradas": the incoming notes that received the order.
class TFrmPedidoComprasNNF final : public TFrmPedidoDocumentoLigado {
    Q_OBJECT
public:
    explicit TFrmPedidoComprasNNF(qint64 pedido, QWidget* parent = nullptr);
    static void Executa(qint64 pedido);

protected:
    std::unique_ptr<TBusiness> Documento(QString& acao) override;
};

#pragma once

#include "frmpedidodocumentoligado.h"

// "Consulta Solicitação do Pedido": the purchase requests the order serves,
// opened read-only.
class TFrmPedidoConsultaSc final : public TFrmPedidoDocumentoLigado {
    Q_OBJECT
public:
    explicit TFrmPedidoConsultaSc(qint64 pedido, QWidget* parent = nullptr);
    static void Executa(qint64 pedido);

protected:
    std::unique_ptr<TBusiness> Documento(QString& acao) override;
};

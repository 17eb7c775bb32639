#pragma once

#include "frmpedidodocumentoligado.h"

// "Visualizar Cotação": the quotation the order came from, opened read-only.
class TFrmPedidoVisualizarCotacao final : public TFrmPedidoDocumentoLigado {
    Q_OBJECT
public:
    explicit TFrmPedidoVisualizarCotacao(qint64 cotacao, QWidget* parent = nullptr);
    static void Executa(qint64 cotacao);

protected:
    std::unique_ptr<TBusiness> Documento(QString& acao) override;
};

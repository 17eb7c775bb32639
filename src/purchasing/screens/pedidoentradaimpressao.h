#pragma once

#include "pedidoentradahandle.h"

// Printing of purchase orders through the note print dialog and the stored
// dot-matrix layouts, and the suggestion listing as an HTML page.
class TPedidoEntradaImpressaoLayout final : public TPedidoEntradaImpressao {
public:
    bool ImprimeLayout(TPedidoEntrada& pedido, const QString& nomeLayout) override;
    void GravaListagem(TKxClientDataSet* dados, const QString& cabecalho, const QString& titulo,
                       const QString& arquivo) override;
};

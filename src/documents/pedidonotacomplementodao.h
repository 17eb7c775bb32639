#pragma once

#include "sqlcomando.h"

#include <QString>

// The queries of order/note complements. Every value reaches the SQL bound.
class TPedidoNotaComplementoDAO final {
public:
    TPedidoNotaComplementoDAO() = delete;

    // The complements list of the register screen, with its column titles.
    static TSqlComando SqlListaComplementos();
    // Key of the first active complement linked with that kind to the id,
    // also of the contract type and of the municipality when they are above
    // 0; -1 when none.
    static qint64 GetComplementoPorLink(int tipoLink, qint64 id, int contratoTipo, int municipio);
    // The same for a product, with no other filter; -1 when none.
    static qint64 GetComplementoPorProduto(int tipoLink, qint64 id, const QString& produto);
};

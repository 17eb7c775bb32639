#pragma once

#include <QString>

// The reads about product lots that the order's release needs.
class TProdutoLoteDAO final {
public:
    TProdutoLoteDAO() = delete;

    // Whether the product's group keeps its registrations (serial numbers)
    // in lot groups, so that its items must carry one.
    static bool GrupoDoProdutoTemGrupoLote(const QString& produto);
};

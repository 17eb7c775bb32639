#pragma once

#include <QString>

// The SQL the note print reads besides the layout's own group.
class TImpressaoNotaFiscalDAO final {
public:
    TImpressaoNotaFiscalDAO() = delete;

    // The description of a product's group; the product key is the bound
    // parameter :produto.
    static void SqlGrupoProduto(QString& sql);
};

#pragma once

#include <QString>

// The statements of the inventories of the fiscal books: the counts of a
// company's stock places and their counted items.
class TInventarioDao final {
public:
    // The counts whose stock place belongs to the company, in the status
    // given: key as "ID", DESCRICAO and the generation date as "Data Geração".
    static QString SqlInventariosPorStatus(int empresa, int status);
    // The items of one count: product, first responsible, first count date
    // and the three counts, in the order they were entered.
    static QString SqlItensInventario(int contagem);
};

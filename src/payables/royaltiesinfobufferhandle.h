#pragma once

#include <QString>

#include <memory>

class TKxDataSet;

// The questions the royalty licensors register asks of the database, and
// the saves of a licensor row.
class TRoyaltiesInfoBufferHandle final {
public:
    TRoyaltiesInfoBufferHandle() = delete;

    // Key of the first payment condition; 0 when none is registered.
    static int PrimeiraCondPagto();
    // Whether the licensor already has the product.
    static bool ProdutoCadastrado(qint64 licenciador, const QString& produto);
    // The licensor's products, opened.
    static std::unique_ptr<TKxDataSet> CarregaProdutos(qint64 licenciador);
    // Saves the licensor row of the supplier (inserted when it is not one
    // yet) with its payment condition. Refuses a condition below 1.
    static void GravaLicenciador(qint64 fornecedor, int condPagto);
    // Deletes the licensor; refused while it has products or does not exist.
    static void ExcluiLicenciador(qint64 fornecedor);
};

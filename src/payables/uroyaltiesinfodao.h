#pragma once

#include "sqlcomando.h"

// The queries of the royalty licensors register; values travel as parameters.
class TuRoyaltiesInfoDAO final {
public:
    TuRoyaltiesInfoDAO() = delete;

    // Expense-side parties that are not licensors yet.
    static QString SqlFornecedoresDisponiveis();
    static QString SqlLicenciadores();
    static QString SqlPrimeiraCondPagto();
    static TSqlComando SqlContaProdutoLicenciador(qint64 licenciador, const QString& produto);
    static TSqlComando SqlProdutosLicenciador(qint64 licenciador);
};

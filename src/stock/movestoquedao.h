#pragma once

#include "kxvalues.h"
#include "sqlcomando.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <memory>

class TKxDataSet;

// The statements of stock movements and of their average-cost postings. All
// run in the caller's transaction; none commits.
class TMovEstoqueDAO final {
public:
    // The direct components of a product, in the tree's order: FK_PRODUTOFILHO,
    // QUANTIDADE, FK_UNIDADEESTOQUE (the parent's stock unit), PRODATIVO (of the
    // component), FK_OPERFISICA (0 when none) and FK_UNIDADEESTOQUEFILHO (the
    // component's own stock unit). Opened.
    static std::unique_ptr<TKxDataSet> ArvoreProduto(const QString& produto);

    // Deletes the movements of a note's items with their average-cost rows and
    // their links to the items; true when a movement was deleted. The output
    // note also loses the lot movements of the note and of its orders.
    static bool ExcluiMovimentosNotaEntrada(qint64 nota);
    static bool ExcluiMovimentosNotaSaida(qint64 nota);

    // The places where the product is registered as inactive (FK_LOCALESTOQUE),
    // and its equivalent products (CODEQUIVALENTE).
    static TSqlComando SQLLocaisInativosProduto(const QString& produto);
    static TSqlComando SQLProdutosEquivalentes(const QString& produto);

    // One posting of the average cost (SP_PRECOMEDIO) in the valuation table of
    // the session company's preferences. clifor 0: none. Unit value at four decimals.
    static void ExecutaPrecoMedio(qint64 empresa, qint64 clifor, const QDate& data, qint64 documento,
                                  qint64 segundaChave, const QString& produto, const QString& tipo,
                                  const TKxDecimal& quantidade, const TKxDecimal& valorUnitario,
                                  qint64 movEstoque);
    // One row of a document's postings of the average cost.
    struct TLinhaPrecoMedio {
        QDate Data;
        QString Produto;
        QString Tipo;
        TKxDecimal Quantidade;
        TKxDecimal ValorUnitario;
        qint64 MovEstoque = 0;
    };
    // The same postings as ExecutaPrecoMedio for each row in turn, sent a few
    // rows to a statement.
    static void ExecutaPrecoMedio(qint64 empresa, qint64 clifor, qint64 documento, qint64 segundaChave,
                                  const QVector<TLinhaPrecoMedio>& linhas);
    // Brings the average-cost history of the product up to date after a
    // document's rows were deleted (SP_PRECOMEDIORECALC).
    static void ExecutaPrecoMedioRecalc(qint64 empresa, qint64 documento, const QString& produto,
                                        const TKxDecimal& quantidade);

    // The valuation table of the session company ("PERM" when not set).
    static QString TipoTabela();

private:
    static bool ExcluiMovimentos(const QString& tabelaNota, qint64 nota);
};

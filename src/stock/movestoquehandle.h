#pragma once

#include "arvoreproduto.h"
#include "kxvalues.h"

#include <QDateTime>
#include <QString>

#include <memory>

class TMovEstoque;
class TOperFisica;
class TOperFisicaEstoque;

// Turns a document line and its physical operation into stock movements, and
// posts the average cost of applied movements. Nothing here commits: the
// caller applies the movements and posts their cost in its own transaction.
class TMovEstoqueHandle final {
public:
    // A new, open movement object holding one row per "N" place line and one
    // per direct component for a "C" line, not yet applied. filtro "E" or "S"
    // keeps only the lines of that type. A reversal swaps the direction of
    // every line: "S" lines enter and "E" lines leave, tipoLancamento still
    // repeating the line's. A lot-controlled product is refused before
    // anything is written.
    static std::unique_ptr<TMovEstoque> GeraMovimentos(TOperFisica* operacao, const QString& produto,
                                                       const QString& unidade, const QDateTime& data,
                                                       const TKxDecimal& quantidade,
                                                       const TKxDecimal& valorUnitario, const QString& documento,
                                                       const QString& descricao, bool estorno,
                                                       const QString& filtroLancamento = QString());

    // The same rows appended to an open movement object, so that a document
    // gathers the rows of all its lines and applies them once.
    static void GeraMovimentos(TMovEstoque* movimentos, TOperFisica* operacao, const QString& produto,
                               const QString& unidade, const QDateTime& data, const TKxDecimal& quantidade,
                               const TKxDecimal& valorUnitario, const QString& documento, const QString& descricao,
                               bool estorno, const QString& filtroLancamento = QString());

    // One row at the current place line of the operation.
    static void AdicionaMovimento(TMovEstoque* movimentos, TOperFisicaEstoque* linha, const QString& produto,
                                  const QString& unidade, const QDateTime& data, const TKxDecimal& quantidade,
                                  const TKxDecimal& valorUnitario, const QString& documento,
                                  const QString& descricao, bool estorno);
    // One row per component, each in the component's own stock unit, at value 0.
    static void AdicionaMovimentosComponentes(TMovEstoque* movimentos, TOperFisicaEstoque* linha,
                                              const TArvoreProduto& componentes, const QDateTime& data,
                                              const QString& documento, const QString& descricao, bool estorno);

    // The leaves of the product's tree for that quantity; niveis 0 goes all the
    // way down, 1 lists the direct components only. A tree that holds, below
    // a product it expands, that product again is refused.
    static void ExplodeArvoreProduto(const QString& produto, int niveis, const TKxDecimal& quantidade,
                                     TArvoreProduto& lista);

    // How many units can be made from the free stock at the place, given the
    // components of one unit (not rounded); 0 for an empty list. A component
    // of quantity 0 takes no part.
    static TKxDecimal QuantidadeProduzivel(const TArvoreProduto& componentes, int local);

    // One SP_PRECOMEDIO posting per row of applied movements. Direction and
    // quantity come from the filled quantity column: a sale ("VE") entering
    // posts as a cost entry ("CO"), a purchase ("CO") leaving as a sale ("VE"),
    // and an entry under any other kind comes back at the average with a
    // negative quantity. clifor and segundaChave 0: none.
    static void GravaPrecoMedio(TMovEstoque* movimentos, qint64 empresa, qint64 clifor, qint64 documento,
                                qint64 segundaChave, const QString& tipo);
};

#pragma once

#include "sqlcomando.h"

#include <QString>

// The statements over stock lots (FATPRODCTRLLOTE) and their movements
// (FATMOVCTRLLOTE). A lot's balance is never stored: it is the sum of its
// entries less its exits.
class TProdControleLoteDAO final {
public:
    TProdControleLoteDAO() = delete;

    // The lot-controlled products of a document with the quantity lots must
    // cover: fk_produto, UnidEstoque, descricao, qtde, Selecionado (0),
    // fk_localestoque, [fk_controleinternoest for "RM"], tipolancamento.
    // Origem "CI": an internal control document's items; "RM": the internal
    // control items of a requisition's items; anything else: the items of an
    // order or note (every posting kind of their operations when ambosSentidos).
    static TSqlComando SQLProdutosControleLote(const QString& tipoLancamento, const QString& origem,
                                               qint64 documento, bool ambosSentidos);
    // The lots with a balance above zero of the products (keys, as a list),
    // of the places when any, and of one lot number when given.
    static TSqlComando SQLLotesDisponiveis(const QStringList& produtos, const QList<int>& locais,
                                           const QString& numeroLote);
    // The lots of a product with that number: at any place, by internal or lot
    // number, when GerarNumLoteInterno is "1"; else at the place, by lot number.
    static TSqlComando SQLLoteProduto(const QString& produto, const QString& numeroLote, int local);
    // The balance of one lot, summed from its movements.
    static TSqlComando SQLSaldoLote(qint64 lote);

    // Whether GerarNumLoteInterno is "1", read at each use.
    static bool GeraNumLoteInterno();
};

#pragma once

#include "kxvalues.h"

#include <QDate>

// Processes a stock revaluation: per line an exit of the origin at its average
// cost and an entry of the converted quantity of the destination at the line's
// unit cost, both posted to the average cost, all in one transaction.
class TReavaliacaoHandle final {
public:
    // The date is the one the screen asked for. Refused ("-" message), with
    // nothing kept, when a line lacks available stock or a same-product line
    // does not take the place's whole balance and the user will not correct it.
    static void Processar(int documento, const QDate& data);

    // The destination quantity of a line.
    // The product's stock unit; empty when none.
    static QString UnidadeEstoque(const QString& produto);
    // The statement of the revaluation screen's search, returning "ID".
    static QString SqlPesquisa();
    static TKxDecimal QuantidadeDestino(const TKxDecimal& quantidade, const TKxDecimal& fator, int tipoFator);

    // The proposal of a line being typed: with the calculated cost still zero,
    // the destination keeps the origin's value (custoOrigem x quantidade /
    // destination quantity); otherwise the typed cost stands. Nothing is
    // proposed (false) without a positive factor and quantity.
    struct TCalculo {
        TKxDecimal QuantidadeDestino;
        TKxDecimal CustoUnitario;
        TKxDecimal Total;
    };
    static bool Calcula(const TKxDecimal& custoOrigem, const TKxDecimal& quantidade, const TKxDecimal& fator,
                        int tipoFator, const TKxDecimal& custoCalculado, TCalculo& calculo);
};

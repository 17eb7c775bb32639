#pragma once

#include "sqlcomando.h"

#include <QDate>

// The queries of the royalties report and titles; values travel as parameters.
class TRelatorioRoyaltiesDAO final {
public:
    TRelatorioRoyaltiesDAO() = delete;

    // Sales of licensed products of the company's issued outgoing notes, per
    // licensor, product, description and rates, ordered by licensor and
    // product: the quantity, the base and the base times the item's ICMS
    // rate. Variant 'R' (the report) filters by the note's emission date and
    // takes the accounting value less IPI as base; 'T' (the titles) by the
    // generation date, with the item's gross value. `licenciador` 0: all.
    static TSqlComando SqlRoyalties(char variante, const QDate& de, const QDate& ate, int empresa,
                                    qint64 licenciador);
    static TSqlComando SqlCondPagtoLicenciador(qint64 licenciador);
    // The last day logged for the licensor's titles (every licensor's when 0).
    static TSqlComando SqlUltimoPeriodo(qint64 licenciador);
    static TSqlComando SqlReferenciaLicenciador(qint64 licenciador);
    // Logged periods of the licensor's titles (every licensor's when 0) that
    // share a day with [de, ate].
    static TSqlComando SqlPeriodosProcessados(const QDate& de, const QDate& ate, qint64 licenciador);
};

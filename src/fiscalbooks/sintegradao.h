#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The statements behind the Sintegra file: a company's notes of a period, one
// row per item (and per cost-centre share of an item) with the note, the
// participant, the series, the product and the taxes repeated on each row. The
// two texts have the same columns in the same order, so that " UNION " joins
// them; the parameters (company, period, participant state) share their names.
class TSintegraDAO final {
public:
    TSintegraDAO() = delete;

    // Outgoing notes chosen by emission date; `uf` empty for every state.
    static TSqlComando SqlNotasSaida(int empresa, const QString& uf, const QDate& dataInicial,
                                     const QDate& dataFinal);
    // Incoming notes chosen by entry date.
    static TSqlComando SqlNotasEntrada(int empresa, const QString& uf, const QDate& dataInicial,
                                       const QDate& dataFinal);
    // Both directions, the incoming first.
    static TSqlComando SqlNotasTodas(int empresa, const QString& uf, const QDate& dataInicial,
                                     const QDate& dataFinal);
};

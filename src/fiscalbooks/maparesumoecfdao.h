#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QList>
#include <QString>

// Statements of the ECF summary map: the rate lines of the company's imported
// printer days (of machines still registered), and the map numbers of a day.
class TMapaResumoECFDAO final {
public:
    TMapaResumoECFDAO() = delete;

    // One row per rate line of the period, in day, printer and rate order;
    // `chaves` (ECF keys) narrows it when not empty.
    static TSqlComando GetSQLMapa(int empresa, const QList<int>& chaves, const QDate& ini, const QDate& fim);
    // The number of day `data`'s map: the day before's plus one when that day
    // was numbered, else the series' next number, else 1.
    static int GetProximoNumeroMapa(int empresa, const QString& serie, const QDate& data);
    static void AtualizaNumeroMapa(int empresa, int numero, const QDate& data);
};

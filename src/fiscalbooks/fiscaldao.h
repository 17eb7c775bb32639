#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The statements of the release of notes to the outside fiscal program; every
// key and text is bound, never pasted.
class TFiscalDAO final {
public:
    TFiscalDAO() = delete;

    // The items of the notes of a period, once per cost-centre share of an
    // item, in order of note number, CFOP and item. `serie` empty: every
    // series; `notas` a list of note keys ("12,15"), empty: every note.
    static TSqlComando GetSqlNotasSaida(int empresa, const QDate& inicio, const QDate& fim, const QString& serie,
                                        const QString& notas);
    static TSqlComando GetSqlNotasEntrada(int empresa, const QDate& inicio, const QDate& fim, const QString& serie,
                                          const QString& notas);
    // The extra natures of the notes of a period, under the item columns'
    // names, in order of note number and CFOP.
    static TSqlComando GetSqlNaturezasExtraSaida(int empresa, const QDate& inicio, const QDate& fim);
    static TSqlComando GetSqlNaturezasExtraEntrada(int empresa, const QDate& inicio, const QDate& fim);
    static TSqlComando GetSqlPrimeiroItem(int nota);
    // The fiscal-printer maps of a period: one row per map and ICMS rate.
    static TSqlComando GetSqlMapasEcf(int empresa, const QDate& inicio, const QDate& fim);
    // One row per map, for the screens.
    static TSqlComando GetSqlListaMapasEcf(int empresa, const QDate& inicio, const QDate& fim);
    // The instalment titles of notes: receivables for kind 2, payables otherwise.
    static TSqlComando GetSqlParcelas(int tipo);
    // The note list of the screens: kind 1 outgoing, 2 incoming, 3 both.
    static TSqlComando GetSqlListaNotas(int empresa, const QDate& inicio, const QDate& fim, const QString& serie,
                                        int cliente, bool incluiCanceladas, int tipo);

    static TSqlComando GetSqlCentroCusto(int centroCusto);
    static TSqlComando GetSqlClassificacoes();
    static TSqlComando GetSqlCodigosServico(int empresa);
    static TSqlComando GetSqlSeries();
    static TSqlComando GetSqlLayout(int layout);

    // The note keys of a list as checked integers joined by ","; a key that
    // is not a number is refused.
    static QString ChavesNotas(const QString& notas);
};

#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The statements behind the movement files of the outside accounting package
// (SCI). Every value travels bound: the company as an integer, the series as
// text (series keys are text columns), the days as dates. A series "" or "0"
// means every series; an invalid date is the empty day of the period edits.
class TExportacaoSCIDAO final {
public:
    // kind 1 outgoing, 2 incoming service notes.
    static TSqlComando SqlNotasServico(int tipo, const QString& serie, const QDate& inicio, const QDate& fim);
    static TSqlComando SqlNotasSaida(const QDate& inicio, const QDate& fim);
    static TSqlComando SqlNotasEntrada(const QDate& inicio, const QDate& fim);
    static TSqlComando SqlDuplicatas(const QString& serie, const QDate& inicio, const QDate& fim);
    // Receivable write-offs of one value kind: 0 principal, 1 discount,
    // 2 interest, 3 fine, 4 other additions.
    static TSqlComando SqlBaixas(const QString& serie, int tipoValor, const QDate& inicio, const QDate& fim);
    static TSqlComando SqlProdutos(const QDate& inicio, const QDate& fim);
    static TSqlComando SqlItensNotas(const QDate& inicio, const QDate& fim);
    static TSqlComando SqlTransportadoraPropria(qint64 pedidoNota);
    // The account of the company's financial preferences for a value kind of
    // a write-off ("D", "J", "M", "O"); an empty statement for any other kind.
    static TSqlComando SqlContaPreferencia(const QString& tipo, const QString& tipoMovimento);

    // Whether a series key filters (neither empty nor "0").
    static bool FiltraSerie(const QString& serie);
};

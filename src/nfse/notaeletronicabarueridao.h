#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QList>
#include <QString>

// The statements of Barueri's remittance file and of its return. Every value
// from outside travels bound; the key list of the selected notes is written
// as integers only.
class TNotaEletronicaBarueriDAO final {
public:
    TNotaEletronicaBarueriDAO() = delete;

    // The period's issued and cancelled notes of the series, each with
    // "Situacao" telling whether it has already been recorded as sent.
    static TSqlComando SqlNotasPeriodo(const QString& serie, const QDate& de, const QDate& ate);
    // The columns of the detail record of each note of the list.
    static TSqlComando SqlNotasArquivo(const QList<int>& notas);
    static TSqlComando SqlNotaEnviada(int pedidoNota);
    static TSqlComando SqlCodigosServico(int pedidoNota);
    static TSqlComando SqlItens(int pedidoNota);
    static TSqlComando SqlRetencoes(int pedidoNota);
    // The note's own receivables (origin 215), the first due first: a
    // contract's title whose origin key is the same number is not the note's.
    static TSqlComando SqlFatura(int pedidoNota);
    static TSqlComando SqlMensagens(int pedidoNota);
    // The record of the note of that RPS number (six digits at least) and
    // series of the session company.
    static TSqlComando SqlPkNotaEletronica(qint64 rps, const QString& serie);
    // The remittance counter of the company, locked for the caller's transaction.
    static TSqlComando SqlContadorRemessa(int empresa);
    // Records `ultima` as the company's last remittance: a new counter row
    // when `existe` is false.
    static TSqlComando SqlGravaContadorRemessa(int empresa, int ultima, bool existe);
};

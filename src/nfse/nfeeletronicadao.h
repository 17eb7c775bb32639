#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The statements of the RPS file road of service notes: the notes of a period
// and their items, the counts that tell an RPS already sent, the service codes
// per product, the titles, messages and order numbers the discrimination
// shows, and the taxes of earlier notes retained on a note. Every value from
// outside travels bound; note numbers are compared as six-digit texts.
class TNFEEletronicaDAO final {
public:
    TNFEEletronicaDAO() = delete;

    // The items of one service note of the period, with the columns the
    // printed note's regrouping reads.
    static TSqlComando SqlItensNota(int empresa, int pedidoNota, const QDate& de, const QDate& ate);
    // One row per service item of the period's notes not yet read back; an
    // empty series adds no condition, any other is compared as it stands.
    static TSqlComando SqlNotasRPS(int empresa, const QString& serie, const QDate& de, const QDate& ate);
    // "QTD" of the note's records already transmitted (no row when none).
    static TSqlComando SqlQtdRPSTransmitido(int empresa, double numero, const QString& serie);
    // "QTD" of the note's records, transmitted or not (no row when none).
    static TSqlComando SqlQtdNotaEletronica(int empresa, double numero, const QString& serie);
    static TSqlComando SqlCodigoServicoProduto(int empresa);
    // The receivables of outgoing notes issued in the period.
    static TSqlComando SqlTitulosPeriodo(int empresa, const QDate& de, const QDate& ate);
    // The receivables of one outgoing note (origin 215 only: a contract's title
    // whose origin key is the same number is not the note's).
    static TSqlComando SqlTitulosNota(int pedidoNota);
    static TSqlComando SqlMensagensNota();
    static TSqlComando SqlSeuPedido();
    static TSqlComando SqlNumeroNota(int pedidoNota);
    static TSqlComando SqlIRRetido(int pedidoNota);
    static TSqlComando SqlIRDestacado(int pedidoNota);
    static TSqlComando SqlPisRetido(int pedidoNota);
    static TSqlComando SqlCofinsRetido(int pedidoNota);
    static TSqlComando SqlCsllRetido(int pedidoNota);
    // The records of the notes an RPS of the return names (number and series),
    // with the municipal registration of each note's company, which the caller
    // compares with the provider's.
    static TSqlComando SqlNotaEletronicaRetorno(double numero, const QString& serie);

    // The notes whose clients may be told of their service note, one row per
    // note: PK_PEDIDONOTA, "RPS" (the note's number), "Cliente", "Nº NFE",
    // EMAIL, CCM (the client's commercial address) and CODVERIFICACAO, for the
    // session company and the exit dates. The NFS-e list takes the issued
    // notes (status 2 or 3) that have an NFS-e number; the RPS list the issued
    // notes without one, its "Nº NFE" being the note's number. A client key of
    // 0 and empty numbers add no condition; an RPS number of digits only is
    // compared with six digits.
    static TSqlComando SqlNotificacaoNFSe(int cliente, const QString& numeroNfse, const QString& numeroRps,
                                          const QDate& de, const QDate& ate);
    static TSqlComando SqlNotificacaoRPS(int cliente, const QString& numeroRps, const QDate& de, const QDate& ate);
    // Whom the notification of one note of the company goes to: the client's
    // name, e-mail and the note's total as text.
    static TSqlComando SqlDestinatarioNotificacao(int empresa, int pedidoNota);

    // The origin of titles that outgoing notes generate.
    static constexpr int OrigemNotaSaida = 215;
    // A note number as the notes store it: six digits with leading zeros.
    static QString NumeroSeisDigitos(double numero);
};

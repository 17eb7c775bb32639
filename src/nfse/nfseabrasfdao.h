#pragma once

#include "sqlcomando.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// The statements and item look-ups of the service e-invoice of a note: the
// send, return and print lists, every datum an RPS needs, the service codes,
// and the service descriptions the cities' batches carry. Values are bound.
class TNFSeAbrasfDao final {
public:
    TNFSeAbrasfDao() = delete;

    static TSqlComando SqlNotasEnvio(const QString& serie, const QDate& de, const QDate& ate);
    static TSqlComando SqlNotasRetorno();
    static TSqlComando SqlNotasImpressao(const QDate& de, const QDate& ate);
    // One row of an issued service note with its taker, place of service and
    // taxes; none when any of them is missing.
    static TSqlComando SqlDadosRps(int pedidoNota);
    static TSqlComando SqlCodigoServico(int pedidoNota);

    // The note's sending record (key, lote protocol, city number), locked
    // for the caller's transaction.
    static TSqlComando SqlEnvioTravado(int pedidoNota);
    static TSqlComando SqlNovoEnvio(qint64 pkNotaEletronica, int pedidoNota);
    // The sending recorded: the lote's protocol, and with `emitida` the
    // city's number and verification code of a note issued at once.
    static TSqlComando SqlGravaEnvio(qint64 pkNotaEletronica, int cooperador, const QString& protocolo);
    static TSqlComando SqlGravaEmitida(qint64 pkNotaEletronica, int cooperador, const QString& protocolo,
                                       const QString& numero, const QString& codigo);
    // The city's number of a sending record, locked for the caller's transaction.
    static TSqlComando SqlNumeroTravado(qint64 pkNotaEletronica);
    static TSqlComando SqlGravaRetorno(qint64 pkNotaEletronica, int cooperador, const QString& numero,
                                       const QString& codigo, const QDate& emissao);
    // Removes a sending record the city has not numbered.
    static TSqlComando SqlLiberaEnvio(qint64 pkNotaEletronica);
    // The NFS-e XML the city returned, kept with the note.
    static TSqlComando SqlGravaXmlNota(int pedidoNota, const QByteArray& xml);

    // The key of the note's service e-invoice record; empty when none.
    static QString GetPkNotaEletronica(int pedidoNota);
    // The ISS rate of the first item (0 without items).
    static double GetAliqIss(int pedidoNota);
    static double GetDeducoesIss(int pedidoNota);
    static QString GetOS(int pedidoNota);
    // The place of service of the items' fiscal formula (1 the provider's
    // city, 2 the taker's); 0 when not set.
    static int GetLocalPrestacao(int pedidoNota);
    static QString GetFoneCliente(int cliente);
    // The company's commercial preference "AutomatizaEnvioNFSe", read as
    // stored now ("1" sends the notes by the web service).
    static QString GetAutomatizaEnvio(int empresa);

    // The descriptions, appended to `texto`.
    static void GetDescricaoReduzida(int pedidoNota, QString& texto);
    static void GetDiscriminacao(int pedidoNota, QString& texto);
    static void GetDiscriminacaoBruto(int pedidoNota, QString& texto);
    static void GetDiscriminacaoAgrupada(int pedidoNota, QString& texto);
};

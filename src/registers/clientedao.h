#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

class TEmpresa;

// The statements about clients: credit data, a seller's portfolio, look-ups
// by reference and name, and the check list of the client import. Class
// functions only; each answers its statement with the values bound.
class TClienteDAO final {
public:
    TClienteDAO() = delete;

    // Payment condition (key and description), credit limit and registration
    // date of a client. With the session company's preference of limits per
    // company, the limit is the one of the session company, or of its head
    // office when the general parameter "LimiteCreditoPorMatriz" is not "0";
    // a client without a limit there gives no row.
    static TSqlComando SqlDadosCredito(qint64 cliFor);
    // The same for a given company and parameter value (the session's are
    // what SqlDadosCredito passes).
    static TSqlComando SqlDadosCredito(qint64 cliFor, TEmpresa* empresa, const QString& limitePorMatriz);

    // Clients and pre-clients assigned on the date (invalid: the server's
    // date) to the sellers that belong to the user.
    static TSqlComando SqlClientesVendedor(qint64 cooperador, const QDate& data);
    // The seller records of a user.
    static TSqlComando SqlVendedoresCooperador(qint64 cooperador);
    static TSqlComando SqlClientePorReferencia(const QString& referencia);
    static TSqlComando SqlNomeCliFor(qint64 cliFor);
    // Every client and supplier, one row per address, with an empty ERRO
    // column for the import check to fill.
    static TSqlComando SqlConferenciaImportacao();
};

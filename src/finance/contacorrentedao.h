#pragma once

#include "sqlcomando.h"

#include <QString>

// The account queries the bank registers, the cash flow and the receivables
// share. Statements come back with their values bound; the look-ups that
// answer a single value run their statement on the default connection.
class TContaCorrenteDAO final {
public:
    TContaCorrenteDAO() = delete;

    // Accounts of the companies (keys separated by commas; blank = every
    // company) that take part in the cash flow. A list that is not made of
    // keys is refused.
    static TSqlComando SqlContasFluxoCaixa(const QString& empresas);
    // Accounts whose code is the one given, whatever its case.
    static TSqlComando SqlContaPorCodigo(const QString& codigo);
    // The company's account for losses: the one of lowest key when several
    // are marked, 0 when none.
    static TSqlComando SqlContaPadraoPerda(int empresa);
    static int ContaPadraoPerda(int empresa);

    // The bank's name, empty when the code is not a bank.
    static TSqlComando SqlNomeBanco(const QString& banco);
    static QString NomeBanco(const QString& banco);
    // The municipality of the party's first address, 0 when it has none.
    static TSqlComando SqlMunicipioCliFor(qint64 cliFor);
    static int MunicipioCliFor(qint64 cliFor);
};

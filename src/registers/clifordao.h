#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QList>
#include <QString>

// The statements about parties that other areas need: lists, addresses,
// contacts, configuration flags, relations and licences. Class functions
// only. A builder answers the statement with its values bound; a look-up
// opens it, reads one value and answers it.
class TCliForDAO final {
public:
    TCliForDAO() = delete;

    // Kinds of SqlListaCliFor.
    enum TTipoLista : int { tlPreClientes = 0, tlClientes = 1, tlFornecedores = 2 };

    // The parties of a kind (0 pre-clients, 1 clients, any other suppliers),
    // narrowed by what is given: a situation (not blank, not "T" for all), a
    // registration period (with `usaDatas`), a list of keys, a list of filter
    // keys matched as whole keys against the ten filter columns. Both lists
    // are keys separated by commas, semicolons or blanks; anything else in
    // them is refused.
    static TSqlComando SqlListaCliFor(int tipo, const QString& situacao, bool usaDatas, const QDate& dataInicial,
                                      const QDate& dataFinal, const QString& chaves, const QString& filtros);
    static TSqlComando SqlCliFor(qint64 cliFor);
    // Parties with a billing default address and a document, for the outside
    // interchange: clients with "C", suppliers otherwise; carriers never.
    static TSqlComando SqlCliForExportacao(const QString& tipo);

    // The keys of a list typed or passed by a caller, in order; a blank text
    // gives none. `oque` names the list in the refusal.
    static QList<qint64> ListaDeChaves(const QString& texto, const QString& oque);

    // Addresses of a party: street, number, district, municipality, state,
    // postal code, document, state and municipal registrations.
    static TSqlComando SqlEndFaturamentoPadrao(qint64 cliFor);
    static TSqlComando SqlEndFaturamento(qint64 cliFor);
    static TSqlComando SqlEndEntregaPadrao(qint64 cliFor);
    static TSqlComando SqlEndEntrega(qint64 cliFor);
    static TSqlComando SqlEndCobrancaPadrao(qint64 cliFor);
    static TSqlComando SqlEndCobranca(qint64 cliFor);
    // Every address (of every party with key 0) with its municipality's name
    // and IBGE code; with `primeiraEntrega`, only each party's first delivery
    // address.
    static TSqlComando SqlEnderecos(qint64 cliFor, bool primeiraEntrega);
    // The name of a municipality; a blank key reads municipality 1.
    static TSqlComando SqlMunicipio(const QString& municipio);
    // The state of the delivery address an outgoing note names; "" when none.
    static QString GetUFEntregaNota(qint64 nota);

    // Active contacts of a party (a contact never marked inactive counts as
    // active); only the default ones, or only one contact (0 = any).
    static TSqlComando SqlContatos(qint64 cliFor, bool somentePadrao, qint64 contato);
    // E-mail and mobile of the party's contact of a department; "" when none.
    static QString GetEmailContatoDepto(qint64 cliFor, qint64 departamento);
    static QString GetCelularContatoDepto(qint64 cliFor, qint64 departamento);
    // Whether the party is an ICMS taxpayer: only a configuration row with "1".
    static bool IsContribuinte(qint64 cliFor);

    // The relations of which the party is the centre.
    static TSqlComando SqlRelacionados(qint64 cliFor);
    // The relations in which the party is the related one, with the centre's
    // name; with a valid date only those in force on it.
    static TSqlComando SqlRelacionadosDe(qint64 cliFor, const QDate& data);
    // Appends one line per chemical licence of the party:
    // "Lic. Num: n, Orgão: o, Validade: dd/mm/yyyy" and CR LF.
    static void GetLicencasQuimicas(qint64 cliFor, QString& texto);
    // The key of the party with that document, as stored; 0 when none.
    static qint64 GetCliForPorCPF(const QString& documento);

private:
    static TSqlComando SqlEndereco(qint64 cliFor, const QString& tipo, bool somentePadrao);
    static QString ValorContatoDepto(const QString& coluna, qint64 cliFor, qint64 departamento);
};

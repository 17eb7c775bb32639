#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The choice of an equipment service contract to print through the stored
// report its LAYOUTIMPRESSAO names: the contracts of a company issued in a
// range, of one kind or both, and the parameter that hands its number over.
class TContratoServicoImpressao final {
public:
    TContratoServicoImpressao() = delete;

    // The kinds of the type box: "PRÉ-CONTRATO", "CONTRATO" and "TODOS".
    static const QStringList Tipos;
    // The kind letters of a type box text ("P"; "C"; "P" and "C"); empty for
    // any other text.
    static QStringList LetrasDoTipo(const QString& tipo);
    // The contracts of those kinds, by number, with their client's name,
    // status and print layout. Refused ("-") without a kind.
    static TSqlComando Sql(int empresa, const QStringList& letras, const QDate& inicial, const QDate& final);
    // What the grid's "Tipo" shows for a kind letter.
    static QString TextoDoTipo(const QString& letra);
    // The report's parameter of one contract: FATCONTRATOSERVICO.NUMERO= and
    // the number quoted.
    static QString ParametroNumero(const QString& numero);
};

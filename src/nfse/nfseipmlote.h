#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The service note of Araucária's web service (IPM's layout 1.00, the
// lower-case list form): one "nfse" document with its note values ("nf"),
// the provider, the taker and the list of services, built from the values of
// the city's batch; and the city's answer ("retorno"). The provider publishes
// no schema for this layout: the element names and their order are those of
// the batch's keys, grouped as the layout groups them.
class TNFSeIpmLote final {
public:
    TNFSeIpmLote() = delete;

    // The note from the batch's header values and its one list item (keys
    // in upper case), unsigned. `teste`: the layout's test marker
    // (<nfse_teste>1</nfse_teste>, first in the note), with which the city
    // checks the note and issues nothing; the layout has no separate test
    // address. Refuses a key the layout does not know and a CPF/CNPJ of
    // neither 11 nor 14 digits, naming it and the city.
    static QByteArray Lote(const QHash<QString, QString>& nota, const QHash<QString, QString>& lista, const QString& cidade,
                           bool teste = false);
};

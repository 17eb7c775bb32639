#pragma once

#include "nfsecidades.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// Turns the RPS batch a city handle wrote into the lote XML of the city's
// protocol family. The batch's keys are mapped to the family's elements in
// the schema's order, whatever order the city writes them in; an empty value
// leaves its element out, and a key the family does not map refuses the
// batch, naming the key and the city. Escaping is the XML writer's.
class TNFSeConversor final {
public:
    TNFSeConversor() = delete;

    // `confereEsquema` false leaves out the family's schema check, for a city
    // whose values lie outside the family's published schema.
    // `homologacao`: the lote goes to the city's test environment (only
    // Araucária's layout marks it in the lote itself).
    static QByteArray Converte(const QString& caminhoLote, TNFSeCidades::TFamilia familia, const QString& cidade,
                               bool confereEsquema = true, bool homologacao = false);
    // The lote XML from the values of the lote and of its one RPS, by key in
    // upper case (what the batch and the data set both hold), checked against
    // the family's schema before it is returned.
    static QByteArray Abrasf100(const QHash<QString, QString>& lote, const QHash<QString, QString>& rps,
                                const QString& cidade, bool confereEsquema = true);
    // Whether the family maps a key of the lote (`rps` false) or of the RPS.
    static bool ChaveAbrasf100(const QString& chave, bool rps);
    static const char* const NamespaceAbrasf;
    static const char* const VersaoAbrasf100;
};

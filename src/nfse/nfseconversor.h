#pragma once

#include "nfsecidades.h"

#include <QByteArray>
#include <QString>

// Turns the RPS batch a city handle wrote into the lote XML of the city's
// protocol family. The batch's keys are mapped to the family's elements in
// the schema's order, whatever order the city writes them in; an empty value
// leaves its element out, and a key the family does not map refuses the
// batch, naming the key and the city. Escaping is the XML writer's.
class TNFSeConversor final {
public:
    TNFSeConversor() = delete;

    static QByteArray Converte(const QString& caminhoLote, TNFSeCidades::TFamilia familia, const QString& cidade);
    static const char* const NamespaceAbrasf;
};

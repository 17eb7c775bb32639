#pragma once

#include "nfsecidades.h"

#include <QByteArray>
#include <QString>

// Checks a lote XML against its protocol family's official schemas, carried in
// the program's resources (":/nfse/esquemas/<family>/"). Families whose
// schemas the program does not carry are not checked.
class TNFSeEsquema final {
public:
    TNFSeEsquema() = delete;

    // Whether the family's schemas travel with the program.
    static bool PossuiEsquema(TNFSeCidades::TFamilia familia);
    // Raises a refusal naming the city and listing each failure with the
    // element it concerns.
    static void Valida(const QByteArray& xml, TNFSeCidades::TFamilia familia, const QString& cidade);
};

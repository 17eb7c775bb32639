#pragma once

#include "nfsehandle.h"

#include <QByteArray>

// The RPS batch of São Paulo's model: a lote describing the sender and the
// day, and one RPS block with the service code mapped per product and CFOP.
class TNFSeSaoPauloHandle : public TNFSeHandle {
public:
    // The batch file's path; empty when the note has no RPS data.
    static QString GerarTx2(int pedidoNota);
    // The lote XML of the note's RPS in the city's model, its signatures not
    // yet made; empty when the note has no RPS data. `cidade` names the city
    // in refusals.
    static QByteArray GerarXml(int pedidoNota, const QString& cidade = QStringLiteral("São Paulo"));
};

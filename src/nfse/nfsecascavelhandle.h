#pragma once

#include "nfsehandle.h"

#include <QByteArray>

// The RPS batch of Cascavel: one note as a lote of one RPS, in the city's
// order of lines.
class TNFSeCascavelHandle final : public TNFSeHandle {
public:
    // The batch file's path; empty when the note has no RPS data.
    // The lote XML of the note's RPS; empty when there is no batch.
    static QByteArray GerarXml(int pedidoNota);
    static QString GerarTx2(int pedidoNota);
};

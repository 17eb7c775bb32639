#pragma once

#include "nfsehandle.h"

// The RPS batch of Cascavel: one note as a lote of one RPS, in the city's
// order of lines.
class TNFSeCascavelHandle final : public TNFSeHandle {
public:
    // The batch file's path; empty when the note has no RPS data.
    static QString GerarTx2(int pedidoNota);
};

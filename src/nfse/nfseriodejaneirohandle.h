#pragma once

#include "nfsehandle.h"

// The RPS batch of Rio de Janeiro: one note as a lote of one RPS, in the city's
// order of lines.
class TNFSeRioDeJaneiroHandle final : public TNFSeHandle {
public:
    // The batch file's path; an error when the note has no RPS data.
    static QString GerarTx2(int pedidoNota);
};

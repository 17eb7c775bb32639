#pragma once

#include "nfsehandle.h"

// The RPS batch of São Paulo's model: a lote describing the sender and the
// day, and one RPS block with the service code mapped per product and CFOP.
class TNFSeSaoPauloHandle : public TNFSeHandle {
public:
    // The batch file's path; empty when the note has no RPS data.
    static QString GerarTx2(int pedidoNota);
};

#pragma once

#include "nfsehandle.h"

// The RPS batch of Campinas: lote, RPS and service blocks, in the company's
// own batch folder.
class TNFSeCampinasHandle final : public TNFSeHandle {
public:
    // The batch file's path; an error when the note has no RPS data.
    static QString GerarTx2(int pedidoNota);
};

#pragma once

#include "nfsehandle.h"

// The RPS batch of Itajaí: one note as a lote of one RPS, in the city's
// order of lines.
class TNFSeItajaiHandle final : public TNFSeHandle {
public:
    // The batch file's path; empty when the note has no RPS data.
    static QString GerarTx2(int pedidoNota);
    // The nature of operation line by Simples, place of service and ISS withheld; empty
    // when the combination has none.
    static QString NaturezaOperacao(bool simples, int local, double issRetido);
};

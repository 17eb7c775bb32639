#pragma once

#include "nfsesaopaulohandle.h"

// The RPS batch of the Padrão Único cities (Belém, Brasília): São Paulo's
// model, line for line.
class TNFsePadraoUnicoHandle final : public TNFSeSaoPauloHandle {
public:
    static QString GerarTx2(int pedidoNota) { return TNFSeSaoPauloHandle::GerarTx2(pedidoNota); }
};

#pragma once

#include "nfsesaopaulohandle.h"

// The RPS batch of the Padrão Único cities (Belém, Brasília): São Paulo's
// model, line for line.
class TNFsePadraoUnicoHandle final : public TNFSeSaoPauloHandle {
public:
    static QString GerarTx2(int pedidoNota) { return TNFSeSaoPauloHandle::GerarTx2(pedidoNota); }
    static QByteArray GerarXml(int pedidoNota, const QString& cidade)
    {
        return TNFSeSaoPauloHandle::GerarXml(pedidoNota, cidade);
    }
};

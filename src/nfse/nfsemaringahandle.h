#pragma once

#include "nfsehandle.h"

#include <QByteArray>

// The RPS batch of Maringá: a lote with the sender's totals and one RPS
// block with the provider, the taker and the retentions and their rates.
class TNFSeMaringaHandle final : public TNFSeHandle {
public:
    // The batch file's path; empty when the note has no RPS data. A note
    // without service total is refused: its rates would divide by zero.
    static QString GerarTx2(int pedidoNota);
    // The lote XML of the note's RPS in the city's model, its signatures not
    // yet made; empty when the note has no RPS data.
    static QByteArray GerarXml(int pedidoNota);
};

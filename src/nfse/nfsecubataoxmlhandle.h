#pragma once

#include "nfsehandle.h"

#include <QByteArray>

// The RPS batch of Cubatão: one RPS group, one invoice group per receivable
// title and one service group, without a lote.
class TNFSeCubataoXmlHandle final : public TNFSeHandle {
public:
    // The batch file's path; empty when the note has no RPS data. A note
    // without service total is refused: its rate would divide by zero.
    static QString GerarTx2(int pedidoNota);
    // The RPS XML of the note (TNFSeCubataoLote); empty when the note has no
    // RPS data.
    static QByteArray GerarXml(int pedidoNota);
    // 512 with ISS withheld, 511 without, 0 for a negative withheld value.
    static int NaturezaOperacao(double issRetido);
};

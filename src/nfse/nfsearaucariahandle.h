#pragma once

#include "nfsehandle.h"

#include <QByteArray>

// The RPS batch of Araucária: a header group and a list group with
// lower-case keys and values with a decimal comma.
class TNFSeAraucariaHandle final : public TNFSeHandle {
public:
    // The batch file's path; empty when the note has no RPS data.
    static QString GerarTx2(int pedidoNota);
    // 2750.5 -> "2.750,50".
    static QString FormataValor(double valor);
    // The note's XML in the city's layout, not yet signed, marked as a test
    // in homologation; empty when the note has no RPS data.
    static QByteArray GerarXml(int pedidoNota, bool homologacao);
};

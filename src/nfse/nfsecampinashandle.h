#pragma once

#include "nfsehandle.h"

#include <QByteArray>

// The RPS batch of Campinas: lote, RPS and service blocks, in the company's
// own batch folder.
class TNFSeCampinasHandle final : public TNFSeHandle {
public:
    // The batch file's path; an error when the note has no RPS data.
    static QString GerarTx2(int pedidoNota);
    // The lote XML of the note's RPS in the city's model (its RPS Assinatura
    // made, the message not yet signed), checked against the city's schema.
    static QByteArray GerarXml(int pedidoNota);
};

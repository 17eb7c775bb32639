#pragma once

#include "nfsehandle.h"

#include <QByteArray>

// The RPS batch of Mauá: one note as a lote of one RPS, in the city's
// order of lines.
class TNFSeMauaHandle final : public TNFSeHandle {
public:
    // The batch file's path; an error when the note has no RPS data.
    // The lote XML of the note's RPS; empty when there is no batch.
    static QByteArray GerarXml(int pedidoNota);
    static QString GerarTx2(int pedidoNota);
    // "NaturezaOperacao=2" for a taker outside the city with ISS withheld, else 1.
    static QString NaturezaOperacao(const QString& ibgeTomador, double issRetido);
    static constexpr const char* CodigoCidade = "3529401";
};

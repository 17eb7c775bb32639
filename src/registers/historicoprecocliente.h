#pragma once

#include "kxvalues.h"

#include <QString>

#include <functional>

// The history of a client's own price changes is kept by the price module of
// the sales area (FATTABPRECOLOG), which installs these at start. The party
// register asks the reason when a price row is posted and writes the history
// inside the party's own save. Not installed: nothing is asked or written.
struct THistoricoPrecoCliente {
    // The reason of the change; false when the user gave up.
    static std::function<bool(QString& historico)> Pede;
    // One history row, inside the caller's open transaction.
    static std::function<void(const QString& produto, const TKxDecimal& valorAnterior, qint64 cliFor,
                              const QString& historico)>
        Grava;
};

#pragma once

#include "sqlcomando.h"

#include <QString>
#include <QVariant>

// Look-ups of incoming-note numbers. Every value reaches the SQL bound.
class TNotaEntradaDAO final {
public:
    TNotaEntradaDAO() = delete;

    // An incoming note of the session company other than `chave`, not
    // cancelled (status 5) and already numbered, has the same supplier and
    // number and a series of the same kind.
    static bool NumeroExistente(int fornecedor, const QString& numero, const QString& serie, const QVariant& chave);
    // No other incoming note of the supplier, cancelled ones aside, has the
    // same number and series.
    static bool NumeroUnico(int fornecedor, const QString& numero, const QString& serie, const QVariant& chave);
    // The purchase orders whose items were received into the note's items:
    // "ID", "Número", "Dt.Geração" and "Valor Total", each order once.
    static TSqlComando SQLPedidosDaNota(int pkNota);
};

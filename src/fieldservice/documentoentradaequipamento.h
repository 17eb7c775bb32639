#pragma once

#include "kxvalues.h"

#include <QString>

#include <memory>

class TNotaEntrada;

// The fiscal documents of a stored equipment return: the entry order (a sales
// order of kind "E" linked to the return) or the incoming note handed to the
// incoming-note screen. Both read the return's stored lines and reach the
// contract item of each line through the exit line it closes; a machine is
// valued at its product's standard value, an accessory at its contract price.
class TDocumentoEntradaEquipamento final {
public:
    // Creates the entry order of the return and links it; one transaction,
    // rolled back whole on any failure. The order's key.
    static qint64 GeraPedidoEntrada(qint64 entrada);
    // Builds and stores the incoming note of the return (its own
    // transaction) and answers it, ready to be handed over (mode 4).
    static std::unique_ptr<TNotaEntrada> GeraNotaEntrada(qint64 entrada);
    // The highest basic value of the product's machines marked as its
    // standard; a product without one is refused by name.
    static TKxDecimal ValorPadraoProduto(const QString& produto);
};

#pragma once

#include "sqlcomando.h"

#include <QString>

#include <memory>

class TKxDataSet;
class TNota;

// Statements that incoming and outgoing notes share. The builders answer the
// text with its ":NAME" parameters and the values to bind.
class TNotaDAO final {
public:
    TNotaDAO() = delete;

    // The document model of a note series as trimmed text ("55" for NF-e);
    // "" for an unknown series.
    static QString GetModeloSerie(const QString& serie);
    // MODELODOCTO of the series.
    static TSqlComando SqlModeloDocto(const QString& serie);

    // The orders and order items behind the note's items, each once, with a
    // zero billed quantity for the caller to fill; ordered by order and item.
    static TSqlComando SqlPedidosItensDaNota(int pkNota);
    // The same, open on the default connection; the caller keeps it.
    static std::unique_ptr<TKxDataSet> GetPedidosItensDaNota(int pkNota);
    // The delivery-schedule rows the note's items served and how much of each.
    static TSqlComando SqlProgramacaoEntregaDaNota(int pkNota);
    // The outgoing-note items that return an incoming-note item, with the
    // returned quantity and the returning note's status ("Status").
    static TSqlComando SqlItensDevolvidos(int pkItem);
    // Deletes the note's accumulated and withheld tax rows in the caller's
    // transaction (the default connection's when none is open).
    static void ExcluiImpostosRetidos(TNota* nota);
    // ATIVO of the product's rows in the stock places of the physical
    // operation's adjustment lines, in the operation's line order.
    static TSqlComando SqlProdutoAtivoLocal(int operFisica, const QString& produto);
    // The financial appropriation the finance preference gives a tax.
    static TSqlComando SqlApropFinanImposto(int imposto);
};

#pragma once

#include <QString>

class TItemNotaSaida;
class TNotaEntrada;

// The processing service orders made from the notes: one order per item of
// an incoming note that brought a client's material, and a certificate on
// that order for each outgoing item that returns it. Both write in the
// caller's transaction when there is one.
class TOsBeneficiamentoHandle final {
public:
    TOsBeneficiamentoHandle() = delete;

    // The orders the note's items lack; an item that has one already is told
    // ("O.S. já gerada para o Produto: ") and skipped, so a second run makes
    // nothing twice.
    static void GeraOS(TNotaEntrada* nota);
    // A certificate on the order of the incoming item that the outgoing item
    // returns, with the outgoing note's number, the item's quantity and unit.
    // Nothing without a returned quantity or without an order.
    static void GeraCertificado(TItemNotaSaida* item, const QString& numeroNota);

    // Hands both operations to the notes (which sit below this area).
    static void Instala();
};

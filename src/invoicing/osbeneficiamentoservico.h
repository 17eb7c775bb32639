#pragma once

#include <QString>

#include <functional>

class TItemNotaSaida;
class TNota;
class TNotaEntrada;

// The processing service orders as the notes see them. The orders belong to
// the field-service area, above the notes; that area installs the two
// operations at start. Without them the incoming note offers nothing and the
// billing of a processing return writes no certificate.
class TOsBeneficiamentoServico final {
public:
    TOsBeneficiamentoServico() = delete;

    struct THooks {
        // The missing orders of the note's items, one per item (the note
        // loaded with its items).
        std::function<void(TNotaEntrada* nota)> GeraOS;
        // The certificate of the order behind the incoming item that this
        // outgoing item returns, with the outgoing note's number.
        std::function<void(TItemNotaSaida* item, const QString& numeroNota)> GeraCertificado;
    };
    static THooks Hooks;

    static bool Disponivel() { return static_cast<bool>(Hooks.GeraOS); }
    // The orders of an incoming note; refused when the area is missing.
    static void GeraOS(TNotaEntrada* nota);
    // Every item of an outgoing note passes its number to the orders it
    // returns; the items' position is kept. Nothing when not installed.
    static void AtualizaOrdens(TNota* notaSaida);
};

#pragma once

#include <QString>

#include <exception>

// The processes of the shipping manifests.
class TRomaneioHandle final {
public:
    TRomaneioHandle() = delete;
    // What a save refused because one of its notes already rides in another
    // manifest (saved meanwhile by another workstation) tells the user.
    static const QString MsgNotaEmOutroRomaneio;

    // Prints one manifest through a layout of the "MINUTA DESPACHO" group
    // chosen in the note print dialog; a cancelled dialog prints nothing.
    static void ImprimeMinutaDespacho(qint64 romaneio);
    // Rethrows a failed save: a note already taken by another manifest as the
    // plain refusal above, any other failure as it came.
    [[noreturn]] static void RelancaErroGravacao(std::exception_ptr erro);
};

#pragma once

#include "kxvalues.h"
#include "relatoriodocumento.h"

#include <QString>
#include <QVector>

#include <functional>

// The two prints of an internal stock control document: the four-copy
// shipping guide that travels with the goods and the half-page protocol
// signed by whoever checks the material. Both are laid out in code over the
// saved rows; where they go (the printer chosen last, or the preview) goes
// through replaceable outputs, so tests see the laid-out sheets.
class TImpressaoControleInterno final {
public:
    // The copy labels, copies 1 to 4.
    static QString RotuloVia(int via);

    // The guide's copies (1 to 4) in the order given, one sheet run each.
    static TRelatorioDocumento GuiaRemessa(int guia, const QVector<int>& vias = {1, 2, 3, 4});
    // The protocol of the document.
    static TRelatorioDocumento Protocolo(int documento);
    // Sum of unit price × quantity over the document's items, each addition
    // rounded to ten-thousandths.
    static TKxDecimal TotalGuia(int documento);

    // The guide to the printer chosen last: the four copies in order when
    // preview is -1 or 4 ("Sem Preview"), else only copy preview + 1 shown
    // in the preview and nothing printed.
    static void ImprimeGuiaRemessa(int guia, int preview);
    // The protocol to the printer chosen last, without preview.
    static void ImprimeControleInterno(int documento);

    struct TSaidas {
        // The printer dialog; false when the user gave it up.
        std::function<bool()> EscolheImpressora;
        // One run of sheets to the printer chosen last.
        std::function<void(const TRelatorioDocumento& documento)> Imprime;
        std::function<void(const TRelatorioDocumento& documento, const QString& titulo)> Visualiza;
    };
    // The program's outputs; tests put their own.
    static TSaidas Saidas;
};

#pragma once

#include <QByteArray>

class TNfeDocumento;

// Writes a filled NF-e as layout 4.00 XML (UTF-8, no indentation, so that
// what is signed is what is sent): elements in schema order, the ICMS, IPI,
// PIS and COFINS subgroups chosen by the situation codes, every text escaped
// here and nowhere else.
class TNfeEscritor final {
public:
    static constexpr const char* Namespace = "http://www.portalfiscal.inf.br/nfe";

    // Raises naming the field when a text cannot go into XML.
    static QByteArray Escreve(const TNfeDocumento& documento);
};

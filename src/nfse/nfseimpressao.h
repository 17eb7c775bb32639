#pragma once

#include <QByteArray>

class TDMImpressaoFiscalPrint;

// Readies the print module's NFS-e for a stored XML: the note read into its
// row, then the session company's coat of arms, logo and city in the title.
class TNFSeImpressao final {
public:
    TNFSeImpressao() = delete;

    // Refuses an empty XML with "Xml não possui valor".
    static void Prepara(TDMImpressaoFiscalPrint& modulo, const QByteArray& xml);
};

#pragma once

#include "mergedlayoutprinter.h"

#include <memory>

class TKxPrinterText;

// The layout printer registered as "MATRICIAL": text mode through
// TKxPrinterText, on dot-matrix printers (Epson codes), on laser and ink-jet
// printers (the generic codes), or into "Nota.txt" of the temporary folder.
class TMergedLayoutMatricPrinter final : public TMergedLayoutPrinter {
public:
    explicit TMergedLayoutMatricPrinter(TMergedLayout* merged);
    ~TMergedLayoutMatricPrinter() override;

    void BeginPrint() override;
    void BeginPage() override;
    void EndPage() override;
    void EndPrint() override;
    void PrintText(int x, int y, const TLayoutFont& font, const QString& text) override;

    // Present between BeginPrint and EndPrint.
    TKxPrinterText* TextPrinter() const { return m_textPrinter.get(); }

    // Where a print to file goes: "Nota.txt" in the general parameter
    // "DiretorioTemporarioPadrao", or in the user's temporary folder when that
    // parameter is empty or names a folder this machine does not have.
    static QString ArquivoNota();

private:
    std::unique_ptr<TKxPrinterText> m_textPrinter;
};

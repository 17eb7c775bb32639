#pragma once

#include <QFont>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QPrintPreviewDialog;

// Base of the simple listings laid out like a matrix-printer page: text goes
// to a line and column of a fixed character grid in a monospaced font, with
// lines drawn between grid points. A subclass writes its pages in PrintReport;
// Execute shows them in the preview (printing allowed from there) or sends
// them to the printer, ExecutePdf writes them to a PDF file.
//
// Grid: 120 columns across a portrait page, 150 across a landscape one, 70
// lines down the page; positions in millimetres from the page's corner, the
// text's baseline on the line.
class TKxPrint {
public:
    enum TAlinhamento { alEsquerda = 0, alDireita = 1, alCentro = 2 };

    TKxPrint();
    virtual ~TKxPrint();
    TKxPrint(const TKxPrint&) = delete;
    TKxPrint& operator=(const TKxPrint&) = delete;

    // True: the report opens in the preview; false: straight to the printer.
    bool Preview() const { return m_preview; }
    void SetPreview(bool value) { m_preview = value; }
    // 1 A4, 2 Letter.
    int Paper() const { return m_paper; }
    void SetPaper(int value) { m_paper = value; }
    // 0 portrait, 1 landscape.
    int Orientation() const { return m_orientation; }
    void SetOrientation(int value) { m_orientation = value; }

    // Listings start a new page when their line counter comes near it.
    static constexpr int LinesPerPage() { return 64; }

    // Runs the report into the preview or the printer.
    void Execute();
    // Runs the report into a PDF file (overwritten); errors of the report reach the caller.
    void ExecutePdf(const QString& fileName);

    // "Courier New" 8 pt; where that family is missing the system's fixed-pitch
    // font stands in, but the family asked for stays "Courier New".
    const QFont& BaseFont() const { return m_baseFont; }
    const QFont& CurrentFont() const { return m_currentFont; }
    // Makes the font current and hands it to the page (nothing when it already is).
    void SetCurrentFont(const QFont& font);

    // Grid of the paper and orientation in force; Execute computes it before printing.
    void CalculaGrade();
    double ColWidth() const { return m_colWidth; }
    double LineHeight() const { return m_lineHeight; }
    double ColX(int column) const { return column * m_colWidth; }
    double LineY(int line) const { return line * m_lineHeight; }
    // Printed width of the text in the current font, in millimetres.
    double TextWidth(const QString& text) const;
    // Where PrintText starts the text: align 0 left, 1 right, 2 centred, within
    // width columns (the text's own length when 0). Right alignment stops short
    // of the width's end by 2% of the text's width.
    double TextX(int column, const QString& text, int width, int align) const;

    // The operations PrintReport calls. A failure while printing a text is swallowed.
    void PrintText(int line, int column, const QString& text, int width = 0, int align = alEsquerda);
    // As PrintText in bold; the current font comes back afterwards, also on failure.
    void PrintTextBold(int line, int column, const QString& text, int width = 0, int align = alEsquerda);
    void DrawLine(int line1, int column1, int line2, int column2);
    void NewPage();

    // True between the start and the end of a run.
    bool Imprimindo() const { return m_painter != nullptr; }

    // Runs the preview's modal loop; tests put a runner in its place that does
    // not block. Returns the previous one; empty restores exec().
    using TPreviewRunner = std::function<int(QPrintPreviewDialog* dialog)>;
    static TPreviewRunner SetPreviewRunner(TPreviewRunner runner);

protected:
    // The pages of the report.
    virtual void PrintReport() = 0;
    // Draws the text at the position in millimetres in the current font.
    virtual void DesenhaTexto(double x, double y, const QString& text);

private:
    void ConfiguraImpressora(QPrinter& printer) const;
    void Imprime(QPrinter& printer);
    double MmParaDispositivo(double mm) const;

    bool m_preview = true;
    int m_paper = 1;
    int m_orientation = 0;
    QFont m_baseFont;
    QFont m_currentFont;
    double m_colWidth = 0;
    double m_lineHeight = 0;
    QPainter* m_painter = nullptr;
    QPrinter* m_printer = nullptr;
    // Measures texts when no run is under way.
    mutable std::unique_ptr<QPrinter> m_medidor;
};

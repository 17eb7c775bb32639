/*
 * Implements the cheque positioner on Qt printing: the factory returns a TPosicionadorQt that owns
 * one QPrinter and one QPainter. Inicia sizes a page without margins to the requested centimetres
 * and opens the painter. Texto and Linha convert centimetres to device pixels through the
 * printer's logical DPI, and Termina closes the job. Drawing is only valid between Inicia and
 * Termina.
 */
#include "posicionadorcheque.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace posicionadorcheque {

// Draws on a QPrinter; the paper is user-defined, without margins.
class TPosicionadorQt final : public TPosicionadorCheque {
public:
    // A PDF file name takes precedence over a printer name; when both are empty the printer stays
    // Qt's default printer.
    TPosicionadorQt(const QString& impressora, const QString& arquivoPdf) : m_printer(QPrinter::HighResolution)
    {
        if (!arquivoPdf.isEmpty()) {
            m_printer.setOutputFormat(QPrinter::PdfFormat);
            m_printer.setOutputFileName(arquivoPdf);
        } else if (!impressora.isEmpty()) {
            m_printer.setPrinterName(impressora);
        }
    }

    bool Inicia(const QSizeF& papelCm) override
    {
        m_printer.setFullPage(true);
        // Centimetres become millimetres, e.g. 7 x 19 cm → 70 x 190 mm; ExactMatch keeps the
        // custom size instead of letting Qt snap to a nearby standard page.
        m_printer.setPageSize(QPageSize(papelCm * 10.0, QPageSize::Millimeter, QStringLiteral("Cheque"),
                                        QPageSize::ExactMatch));
        m_printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        // A painter that cannot begin (no printer, an unwritable PDF) makes Inicia report false
        // before any font is set.
        if (!m_painter.begin(&m_printer))
            return false;
        // A metric-compatible font, so that the layouts' columns hold.
        QFont fonte(QStringLiteral("Liberation Sans"));
        fonte.setPointSize(10);
        m_painter.setFont(fonte);
        return true;
    }

    void Texto(double xCm, double yCm, const QString& texto) override
    {
        m_painter.drawText(QPointF(Px(xCm, true), Px(yCm, false)), texto);
    }

    void Linha(double x1Cm, double y1Cm, double x2Cm, double y2Cm) override
    {
        m_painter.drawLine(QPointF(Px(x1Cm, true), Px(y1Cm, false)), QPointF(Px(x2Cm, true), Px(y2Cm, false)));
    }

    void TamanhoFonte(int pontos) override
    {
        QFont f = m_painter.font();
        f.setPointSize(pontos);
        m_painter.setFont(f);
    }

    int TamanhoFonteAtual() const override { return m_painter.font().pointSize(); }

    void NovaPagina() override { m_printer.newPage(); }

    // Only an active painter is ended, so calling this after a failed Inicia does nothing.
    void Termina() override
    {
        if (m_painter.isActive())
            m_painter.end();
    }

private:
    double Px(double cm, bool horizontal) const
    {
        // Each axis uses its own DPI; at 1200 dpi, 2.54 cm becomes 1200 pixels.
        const int dpi = horizontal ? m_printer.logicalDpiX() : m_printer.logicalDpiY();
        return cm / 2.54 * dpi;
    }

    QPrinter m_printer;
    QPainter m_painter;
};

} // namespace posicionadorcheque

// The caller owns the returned positioner.
std::unique_ptr<TPosicionadorCheque> TPosicionadorCheque::Impressora(const QString& impressora,
                                                                     const QString& arquivoPdf)
{
    return std::make_unique<posicionadorcheque::TPosicionadorQt>(impressora, arquivoPdf);
}

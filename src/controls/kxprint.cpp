#include "kxprint.h"

#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>

#include <exception>

namespace kxprint {

const QString kFonteBase = QStringLiteral("Courier New");
constexpr int kColunasRetrato = 120;
constexpr int kColunasPaisagem = 150;
constexpr int kLinhasPagina = 70;
constexpr double kMmPorPolegada = 25.4;

TKxPrint::TPreviewRunner& PreviewRunner()
{
    static TKxPrint::TPreviewRunner runner;
    return runner;
}

QFont NovaFonteBase()
{
    QFont font(kFonteBase, 8);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    if (!QFontDatabase::hasFamily(kFonteBase)) {
        // The report keeps asking for Courier New; the fixed-pitch family only stands in.
        QString reserva = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        if (reserva.isEmpty())
            reserva = QStringLiteral("Monospace");
        font.setFamilies({kFonteBase, reserva, QStringLiteral("Monospace")});
    }
    return font;
}

// Restores the current font when a bold print leaves, however it leaves.
class TRestauraFonte final {
public:
    TRestauraFonte(TKxPrint* print, QFont font) : m_print(print), m_font(std::move(font)) {}
    ~TRestauraFonte() { m_print->SetCurrentFont(m_font); }
    TRestauraFonte(const TRestauraFonte&) = delete;
    TRestauraFonte& operator=(const TRestauraFonte&) = delete;

private:
    TKxPrint* m_print;
    QFont m_font;
};

// Clears the run's painter and printer whatever way the report ends.
class TFimImpressao final {
public:
    TFimImpressao(QPainter*& painter, QPrinter*& printer) : m_painter(painter), m_printer(printer) {}
    ~TFimImpressao()
    {
        m_painter = nullptr;
        m_printer = nullptr;
    }
    TFimImpressao(const TFimImpressao&) = delete;
    TFimImpressao& operator=(const TFimImpressao&) = delete;

private:
    QPainter*& m_painter;
    QPrinter*& m_printer;
};

} // namespace kxprint

using namespace kxprint;

TKxPrint::TKxPrint() : m_baseFont(NovaFonteBase()), m_currentFont(m_baseFont) {}

TKxPrint::~TKxPrint() = default;

TKxPrint::TPreviewRunner TKxPrint::SetPreviewRunner(TPreviewRunner runner)
{
    TPreviewRunner previous = std::move(PreviewRunner());
    PreviewRunner() = std::move(runner);
    return previous;
}

void TKxPrint::SetCurrentFont(const QFont& font)
{
    if (font == m_currentFont && font.families() == m_currentFont.families())
        return;
    m_currentFont = font;
    if (m_painter)
        m_painter->setFont(m_currentFont);
}

void TKxPrint::CalculaGrade()
{
    SetCurrentFont(m_baseFont);
    const QPageSize pageSize(m_paper == 2 ? QPageSize::Letter : QPageSize::A4);
    QSizeF size = pageSize.size(QPageSize::Millimeter);
    if (m_orientation == 1)
        size.transpose();
    m_colWidth = size.width() / (m_orientation == 1 ? kColunasPaisagem : kColunasRetrato);
    m_lineHeight = size.height() / kLinhasPagina;
}

double TKxPrint::TextWidth(const QString& text) const
{
    QPaintDevice* device = m_printer;
    if (!device) {
        if (!m_medidor) {
            m_medidor = std::make_unique<QPrinter>(QPrinter::HighResolution);
            m_medidor->setOutputFormat(QPrinter::PdfFormat);
        }
        device = m_medidor.get();
    }
    const QFontMetricsF metrics(m_currentFont, device);
    return metrics.horizontalAdvance(text) * kMmPorPolegada / device->logicalDpiX();
}

double TKxPrint::TextX(int column, const QString& text, int width, int align) const
{
    const double x = ColX(column);
    if (align != alDireita && align != alCentro)
        return x;
    const double w = (width > 0 ? width : text.size()) * m_colWidth;
    const double t = TextWidth(text);
    if (align == alDireita)
        return x + w - t - 0.02 * t;
    return x + (w - t) / 2;
}

double TKxPrint::MmParaDispositivo(double mm) const
{
    return mm * m_printer->resolution() / kMmPorPolegada;
}

void TKxPrint::DesenhaTexto(double x, double y, const QString& text)
{
    if (!m_painter)
        throw EKxError(QStringLiteral("-Nenhuma impressão em andamento."));
    m_painter->drawText(QPointF(MmParaDispositivo(x), MmParaDispositivo(y)), text);
}

void TKxPrint::PrintText(int line, int column, const QString& text, int width, int align)
{
    try {
        DesenhaTexto(TextX(column, text, width, align), LineY(line), text);
    } catch (...) {
        // A text that cannot be printed leaves the rest of the page as it is.
    }
}

void TKxPrint::PrintTextBold(int line, int column, const QString& text, int width, int align)
{
    TRestauraFonte restaura(this, m_currentFont);
    // The current font's family and size, the base font's style, plus bold.
    QFont bold = m_baseFont;
    bold.setFamilies(m_currentFont.families());
    bold.setPointSizeF(m_currentFont.pointSizeF());
    bold.setBold(true);
    SetCurrentFont(bold);
    PrintText(line, column, text, width, align);
}

void TKxPrint::DrawLine(int line1, int column1, int line2, int column2)
{
    if (!m_painter)
        return;
    m_painter->drawLine(QPointF(MmParaDispositivo(ColX(column1)), MmParaDispositivo(LineY(line1))),
                        QPointF(MmParaDispositivo(ColX(column2)), MmParaDispositivo(LineY(line2))));
}

void TKxPrint::NewPage()
{
    if (m_printer)
        m_printer->newPage();
}

void TKxPrint::ConfiguraImpressora(QPrinter& printer) const
{
    printer.setPageSize(QPageSize(m_paper == 2 ? QPageSize::Letter : QPageSize::A4));
    printer.setPageOrientation(m_orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Grid positions count from the paper's corner, not from the printable area.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void TKxPrint::Imprime(QPrinter& printer)
{
    CalculaGrade();
    QPainter painter;
    if (!painter.begin(&printer))
        throw EKxError(QStringLiteral("Não foi possível iniciar a impressão."));
    TFimImpressao fim(m_painter, m_printer);
    m_printer = &printer;
    m_painter = &painter;
    painter.setFont(m_currentFont);
    QPen pen(Qt::black);
    pen.setWidthF(MmParaDispositivo(0.2));
    painter.setPen(pen);
    try {
        PrintReport();
    } catch (...) {
        painter.end();
        throw;
    }
    painter.end();
}

void TKxPrint::Execute()
{
    QPrinter printer(QPrinter::HighResolution);
    ConfiguraImpressora(printer);
    if (!m_preview) {
        Imprime(printer);
        return;
    }
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Visualização da Impressão"));
    // Readable at once: most of the screen, the page as wide as the window
    // (the toolkit opens a small window with the whole page shrunk into it).
    if (const QScreen* screen = dialog.screen()) {
        const QRect area = screen->availableGeometry();
        dialog.resize(area.width() * 9 / 10, area.height() * 9 / 10);
    }
    dialog.setWindowState(Qt::WindowMaximized);
    if (auto* pagina = dialog.findChild<QPrintPreviewWidget*>())
        pagina->fitToWidth();
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter* target) {
        KxProtege([&] {
            Imprime(*target);
        });
    });
    if (PreviewRunner())
        PreviewRunner()(&dialog);
    else
        dialog.exec();
}

void TKxPrint::ExecutePdf(const QString& fileName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    ConfiguraImpressora(printer);
    Imprime(printer);
}

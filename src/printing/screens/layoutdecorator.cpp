#include "layoutdecorator.h"

#include "xmllayout.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

TLayoutCanvasDecorator::TLayoutCanvasDecorator(TXMLLayout* layout, QWidget* control)
    : m_layout(layout)
    , m_control(control)
    , m_bandFont(std::make_unique<TLayoutFont>())
{
    m_grid.PixelsPerLine = 16;
    m_grid.PixelsPerCol = 10;
    m_border.Assign(m_grid);
    m_cleaner.Assign(m_border);
    m_bandFont->SetSize(8);
    m_bandFont->SetColor(8421504);
    m_layout->OnChange = [this](TLayoutCoord* sender) {
        if (auto* area = dynamic_cast<TLayoutArea*>(sender))
            RepaintArea(area);
    };
    FitControl();
}

TLayoutCanvasDecorator::~TLayoutCanvasDecorator()
{
    m_layout->OnChange = nullptr;
}

void TLayoutCanvasDecorator::RepaintArea(TLayoutArea* sender)
{
    if (!m_control || !sender)
        return;
    // Qt paints inside the paint event only: the area's rectangle is painted
    // there, before anything else is handled.
    const TKxRect r = m_grid.AreaPixels(sender);
    m_control->repaint(r.Left, r.Top, r.Right - r.Left + 1, r.Bottom - r.Top + 1);
}

void TLayoutCanvasDecorator::PaintAll(QPainter& canvas)
{
    PaintArea(canvas, m_layout);
}

void TLayoutCanvasDecorator::PaintArea(QPainter& canvas, TLayoutArea* area)
{
    auto* label = dynamic_cast<TLayoutLabel*>(area);
    auto* band = dynamic_cast<TLayoutBand*>(area);
    if (dynamic_cast<TXMLLayout*>(area)) {
        m_cleaner.CanvasColor = Qt::white;
        m_border.CanvasColor = QColor(0x00, 0x80, 0x00);
        m_border.PenStyle = Qt::SolidLine;
        m_grid.CanvasColor = QColor(0xC0, 0xC0, 0xC0);
        m_grid.PenStyle = Qt::DotLine;
    } else if (band) {
        m_cleaner.CanvasColor = m_control ? m_control->palette().color(QPalette::ToolTipBase) : QColor(0xFF, 0xFF, 0xE1);
        m_border.CanvasColor = QColor(0x80, 0x80, 0x80);
        m_border.PenStyle = Qt::SolidLine;
        m_grid.CanvasColor = QColor(0xC0, 0xC0, 0xC0);
        m_grid.PenStyle = Qt::DotLine;
    } else if (label) {
        m_cleaner.CanvasColor = Qt::yellow;
        m_border.CanvasColor = QColor(0xC0, 0xC0, 0xC0);
        m_border.PenStyle = Qt::DotLine;
        m_grid.PenStyle = Qt::NoPen;
    }
    m_cleaner.Decorate(canvas, area);
    if (label) {
        m_border.Decorate(canvas, area);
        if (!label->Text().isEmpty())
            m_textPainter.Paint(canvas, label->Text(), m_grid.AreaPixels(area), label->HorzAlign(), label->VertAlign(),
                                *label->Font());
        return;
    }
    if (!band)
        return;
    m_grid.Decorate(canvas, area);
    m_border.Decorate(canvas, area);
    m_textPainter.Paint(canvas, band->Text(), m_grid.AreaPixels(area), 0, 2, *m_bandFont);
    for (int i = 0; i < band->Objects()->Count(); ++i)
        PaintArea(canvas, band->Objects()->GetArea(i));
    for (int i = 0; i < band->Bands()->Count(); ++i)
        PaintArea(canvas, band->Bands()->GetArea(i));
}

TLayoutArea* TLayoutCanvasDecorator::HitTest(const QPoint& cell) const
{
    return HitTest(m_layout, cell);
}

TLayoutArea* TLayoutCanvasDecorator::HitTest(TLayoutArea* area, const QPoint& cell)
{
    if (!RectUtils::PtInRect(cell, TKxRect::FromQRect(area->GetAbsRect())))
        return nullptr;
    auto* band = dynamic_cast<TLayoutBand*>(area);
    if (!band)
        return area;
    for (int i = 0; i < band->Bands()->Count(); ++i) {
        if (TLayoutArea* found = HitTest(band->Bands()->GetArea(i), cell))
            return found;
    }
    for (int i = 0; i < band->Objects()->Count(); ++i) {
        TLayoutArea* object = band->Objects()->GetArea(i);
        if (RectUtils::PtInRect(cell, TKxRect::FromQRect(object->GetAbsRect())))
            return object;
    }
    return area;
}

void TLayoutCanvasDecorator::FitControl()
{
    if (!m_control)
        return;
    const TKxRect r = m_grid.CellsToPixels(TKxRect::FromQRect(m_layout->GetRect()));
    m_control->setGeometry(r.Left, r.Top, r.Right - r.Left + 1, r.Bottom - r.Top + 1);
}

#include "canvasdecorator.h"

#include "xmllayout.h"

#include <QPainter>

void TCanvasDecorator::Decorate(QPainter& canvas, TLayoutArea*)
{
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(Qt::NoBrush);
}

void TCanvasDecorator::Assign(const TCanvasDecorator& source)
{
    CanvasColor = source.CanvasColor;
    PixelsPerLine = source.PixelsPerLine;
    PixelsPerCol = source.PixelsPerCol;
}

TKxRect TCanvasDecorator::CellsToPixels(const TKxRect& cells) const
{
    const int col = PixelsPerCol + 1;
    const int line = PixelsPerLine + 1;
    return {cells.Left * col, cells.Top * line, (cells.Right + 1) * col, (cells.Bottom + 1) * line};
}

TKxRect TCanvasDecorator::PixelsToCells(const TKxRect& pixels) const
{
    const TKxRect lowered{pixels.Left, pixels.Top, pixels.Right - 1, pixels.Bottom - 1};
    return RectUtils::Divide(lowered, {PixelsPerCol + 1, PixelsPerLine + 1, PixelsPerCol + 1, PixelsPerLine + 1});
}

TKxRect TCanvasDecorator::AreaPixels(const TLayoutArea* area) const
{
    return CellsToPixels(TKxRect::FromQRect(area->GetAbsRect()));
}

void TCanvasPenDecorator::Decorate(QPainter& canvas, TLayoutArea* area)
{
    TCanvasDecorator::Decorate(canvas, area);
    QPen pen(CanvasColor);
    pen.setStyle(PenStyle);
    pen.setWidth(0);
    canvas.setPen(pen);
}

void TCanvasPenDecorator::Assign(const TCanvasDecorator& source)
{
    TCanvasDecorator::Assign(source);
    if (const auto* pen = dynamic_cast<const TCanvasPenDecorator*>(&source))
        PenStyle = pen->PenStyle;
}

void TBorderedDecorator::Decorate(QPainter& canvas, TLayoutArea* area)
{
    TCanvasPenDecorator::Decorate(canvas, area);
    const TKxRect r = AreaPixels(area);
    canvas.drawRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
}

void TGridDecorator::Decorate(QPainter& canvas, TLayoutArea* area)
{
    TCanvasPenDecorator::Decorate(canvas, area);
    if (PenStyle == Qt::NoPen)
        return;
    const TKxRect r = AreaPixels(area);
    for (int y = r.Top; y < r.Bottom; y += PixelsPerLine + 1)
        canvas.drawLine(r.Left, y, r.Right, y);
    for (int x = r.Left; x < r.Right; x += PixelsPerCol + 1)
        canvas.drawLine(x, r.Top, x, r.Bottom);
}

void TCanvasBrushDecorator::Decorate(QPainter& canvas, TLayoutArea* area)
{
    TCanvasDecorator::Decorate(canvas, area);
    canvas.setBrush(QBrush(CanvasColor, m_brushStyle));
}

void TCanvasBrushDecorator::Assign(const TCanvasDecorator& source)
{
    TCanvasDecorator::Assign(source);
    if (const auto* brush = dynamic_cast<const TCanvasBrushDecorator*>(&source))
        m_brushStyle = brush->m_brushStyle;
}

void TAreaCleaner::Decorate(QPainter& canvas, TLayoutArea* area)
{
    TCanvasBrushDecorator::Decorate(canvas, area);
    const TKxRect r = AreaPixels(area);
    canvas.fillRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, QBrush(CanvasColor, m_brushStyle));
}

#pragma once

#include "rectutils.h"

#include <QColor>

class QPainter;
class TLayoutArea;

// The small painters the designer draws with: each sets the pen or brush of
// its kind and draws over an area's pixel rectangle. They share the cell size
// and the conversion between cells and pixels (a cell plus one grid line).
class TCanvasDecorator {
public:
    virtual ~TCanvasDecorator() = default;

    QColor CanvasColor = Qt::black;
    int PixelsPerLine = 16;
    int PixelsPerCol = 10;

    // Pen and brush cleared.
    virtual void Decorate(QPainter& canvas, TLayoutArea* area);
    // Copies colour and cell sizes, and the pen or brush style when the target is of that kind.
    virtual void Assign(const TCanvasDecorator& source);

    TKxRect CellsToPixels(const TKxRect& cells) const;
    // The pixel rectangle's Right and Bottom are first lowered by one.
    TKxRect PixelsToCells(const TKxRect& pixels) const;
    TKxRect AreaPixels(const TLayoutArea* area) const;
};

class TCanvasPenDecorator : public TCanvasDecorator {
public:
    Qt::PenStyle PenStyle = Qt::SolidLine;
    void Decorate(QPainter& canvas, TLayoutArea* area) override;
    void Assign(const TCanvasDecorator& source) override;
};

// The outline of the area.
class TBorderedDecorator : public TCanvasPenDecorator {
public:
    void Decorate(QPainter& canvas, TLayoutArea* area) override;
};

// The grid lines of the area, one per cell.
class TGridDecorator : public TCanvasPenDecorator {
public:
    void Decorate(QPainter& canvas, TLayoutArea* area) override;
};

class TCanvasBrushDecorator : public TCanvasDecorator {
public:
    void Decorate(QPainter& canvas, TLayoutArea* area) override;
    void Assign(const TCanvasDecorator& source) override;

protected:
    Qt::BrushStyle m_brushStyle = Qt::SolidPattern;
};

// Fills the area's rectangle.
class TAreaCleaner : public TCanvasBrushDecorator {
public:
    void Decorate(QPainter& canvas, TLayoutArea* area) override;
};

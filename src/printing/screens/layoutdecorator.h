#pragma once

#include "canvasdecorator.h"
#include "textpainter.h"

#include <QPointer>

#include <memory>

class QPainter;
class QWidget;
class TLayoutArea;
class TLayoutFont;
class TXMLLayout;

// Paints a print layout on its dock, kind by kind of area, finds the object
// under a cell and sizes the dock to the layout.
class TLayoutCanvasDecorator {
public:
    TLayoutCanvasDecorator(TXMLLayout* layout, QWidget* control);
    ~TLayoutCanvasDecorator();

    TXMLLayout* Layout() const { return m_layout; }
    const TGridDecorator& Grid() const { return m_grid; }

    // A changed layout area is painted again at once.
    void RepaintArea(TLayoutArea* sender);
    void PaintAll(QPainter& canvas);
    void PaintArea(QPainter& canvas, TLayoutArea* area);
    // The object under the cell: child bands before the objects, the first
    // in list order among overlapping siblings; nil outside the root.
    TLayoutArea* HitTest(const QPoint& cell) const;
    static TLayoutArea* HitTest(TLayoutArea* area, const QPoint& cell);
    // The control's bounds become the root layout's pixel rectangle.
    void FitControl();

private:
    TXMLLayout* m_layout;
    QPointer<QWidget> m_control;
    TGridDecorator m_grid;
    TBorderedDecorator m_border;
    TAreaCleaner m_cleaner;
    TTextPainter m_textPainter;
    std::unique_ptr<TLayoutFont> m_bandFont;
};

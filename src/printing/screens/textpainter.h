#pragma once

#include "rectutils.h"

#include <QPoint>
#include <QSize>
#include <QString>

class QPainter;
class TLayoutFont;

// Draws a layout object's text in its pixel rectangle with its alignments and
// font, clipped to the rectangle.
class TTextPainter {
public:
    void Paint(QPainter& canvas, const QString& text, const TKxRect& rect, int horzAlign, int vertAlign,
               const TLayoutFont& font) const;
    // Where a text of that size starts inside the rectangle: 0 (and 3, line
    // break) from one pixel in, 1 centred rounding toward zero, 2 against the far edge.
    static QPoint Offset(const QSize& textSize, const TKxRect& rect, int horzAlign, int vertAlign);
};

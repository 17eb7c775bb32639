#pragma once

#include <QPoint>
#include <QRect>

// A rectangle of the designer as (Left, Top, Right, Bottom): in cells both
// ends are inside; in pixels Right and Bottom lie just past the area.
struct TKxRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    // The cells of a layout rectangle (QRect's right and bottom are inclusive too).
    static TKxRect FromQRect(const QRect& rect) { return {rect.left(), rect.top(), rect.right(), rect.bottom()}; }
    bool operator==(const TKxRect& other) const = default;
};

// Rectangle routines of the designer's geometry.
class RectUtils final {
public:
    RectUtils() = delete;

    // Component by component.
    static TKxRect Multiply(const TKxRect& a, const TKxRect& b);
    // Component by component, the fraction dropped.
    static TKxRect Divide(const TKxRect& a, const TKxRect& b);
    // Both ends inclusive.
    static bool PtInRect(const QPoint& point, const TKxRect& rect);
};

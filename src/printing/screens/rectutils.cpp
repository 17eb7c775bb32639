#include "rectutils.h"

TKxRect RectUtils::Multiply(const TKxRect& a, const TKxRect& b)
{
    return {a.Left * b.Left, a.Top * b.Top, a.Right * b.Right, a.Bottom * b.Bottom};
}

TKxRect RectUtils::Divide(const TKxRect& a, const TKxRect& b)
{
    return {a.Left / b.Left, a.Top / b.Top, a.Right / b.Right, a.Bottom / b.Bottom};
}

bool RectUtils::PtInRect(const QPoint& point, const TKxRect& rect)
{
    return point.x() >= rect.Left && point.x() <= rect.Right && point.y() >= rect.Top && point.y() <= rect.Bottom;
}

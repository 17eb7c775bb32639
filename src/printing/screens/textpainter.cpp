#include "textpainter.h"

#include "xmllayout.h"

#include <QFontMetrics>
#include <QPainter>

namespace textpainter {

QColor ColorOf(TLayoutColor color)
{
    if (color == clLayoutDefault || (color & 0xFF000000) != 0)
        return Qt::black;
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

int OffsetOf(int room, int size, int align)
{
    switch (align) {
    case 1:
        return (room - size) / 2;
    case 2:
        return room - size;
    default:
        return 1;
    }
}

} // namespace textpainter

QPoint TTextPainter::Offset(const QSize& textSize, const TKxRect& rect, int horzAlign, int vertAlign)
{
    return {textpainter::OffsetOf(rect.Right - rect.Left, textSize.width(), horzAlign),
            textpainter::OffsetOf(rect.Bottom - rect.Top, textSize.height(), vertAlign)};
}

void TTextPainter::Paint(QPainter& canvas, const QString& text, const TKxRect& rect, int horzAlign, int vertAlign,
                         const TLayoutFont& font) const
{
    QFont qfont(font.Name());
    qfont.setPointSize(font.Size() > 0 ? font.Size() : 8);
    qfont.setBold(font.Style() & fsLayoutBold);
    qfont.setItalic(font.Style() & fsLayoutItalic);
    qfont.setUnderline(font.Style() & fsLayoutUnderline);
    canvas.setFont(qfont);
    canvas.setPen(textpainter::ColorOf(font.Color()));
    const QFontMetrics metrics(qfont);
    const QSize size(metrics.horizontalAdvance(text), metrics.height());
    const QPoint offset = Offset(size, rect, horzAlign, vertAlign);
    canvas.save();
    canvas.setClipRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
    canvas.drawText(rect.Left + offset.x(), rect.Top + offset.y() + metrics.ascent(), text);
    canvas.restore();
}

#include "grrulepanel.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

TGRRulePanel::TGRRulePanel(QWidget* parent) : QWidget(parent)
{
    resize(100, 35);
}

void TGRRulePanel::SetSpace(int value)
{
    // A step below one pixel would never leave the client area.
    value = qMax(1, value);
    if (value == m_space)
        return;
    m_space = value;
    update();
}

void TGRRulePanel::SetInterval(int value)
{
    if (value == m_interval)
        return;
    m_interval = value;
    update();
}

void TGRRulePanel::SetSpaceColor(qint32 value)
{
    if (value == m_spaceColor)
        return;
    m_spaceColor = value;
    update();
}

void TGRRulePanel::SetIntervalColor(qint32 value)
{
    if (value == m_intervalColor)
        return;
    m_intervalColor = value;
    update();
}

void TGRRulePanel::SetOrientation(TGRRuleOrientation value)
{
    if (value == m_orientation)
        return;
    m_orientation = value;
    update();
}

QColor TGRRulePanel::ToQColor(qint32 bgr)
{
    const auto v = static_cast<quint32>(bgr);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

QList<TGRRulePanel::TTick> TGRRulePanel::Ticks() const
{
    QList<TTick> ticks;
    const int w = width();
    const int h = height();
    const bool horizontal = m_orientation == TGRRuleOrientation::rhHorizontal;
    const int extent = horizontal ? w : h;
    // No bevels and no border: the first tick sits on the client's edge.
    for (int pos = 0, n = 0; pos < extent; pos += m_space, ++n) {
        TTick tick;
        tick.number = n;
        tick.longTick = n > 0 && m_interval > 0 && n % m_interval == 0;
        const int length = tick.longTick ? 20 : 10;
        if (horizontal) {
            tick.from = QPoint(pos, h - 2);
            tick.to = QPoint(pos, h - length);
        } else {
            tick.from = QPoint(w - 2, pos);
            tick.to = QPoint(w - length, pos);
        }
        ticks.append(tick);
    }
    return ticks;
}

void TGRRulePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(8);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const bool horizontal = m_orientation == TGRRuleOrientation::rhHorizontal;
    for (const TTick& tick : Ticks()) {
        painter.setPen(ToQColor(tick.longTick ? m_intervalColor : m_spaceColor));
        painter.drawLine(tick.from, tick.to);
        if (!tick.longTick)
            continue;
        const QString text = QString::number(tick.number);
        const int textWidth = metrics.horizontalAdvance(text);
        if (horizontal) {
            painter.drawText(tick.from.x() - textWidth / 2, height() - 32 + metrics.ascent(), text);
        } else {
            const int top = tick.from.y() - metrics.height() / 2;
            painter.drawText(width() - textWidth - 23, top + metrics.ascent(), text);
        }
    }
}

#include "kxbutton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

TKxButton::TKxButton(QWidget* parent) : QPushButton(parent) {}

void TKxButton::SetLayout(TKxButtonLayout value)
{
    m_layout = value;
    update();
}

void TKxButton::SetWordWrap(bool value)
{
    m_wordWrap = value;
    update();
}

int TKxButton::CaptionFlags() const
{
    int flags = Qt::AlignHCenter | Qt::TextShowMnemonic;
    flags |= m_layout == blTop ? Qt::AlignTop : m_layout == blBottom ? Qt::AlignBottom : Qt::AlignVCenter;
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

void TKxButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 2, -2, -2);
    painter.drawItemText(area, CaptionFlags(), option.palette, isEnabled(), caption, QPalette::ButtonText);
}

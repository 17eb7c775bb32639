/*
 * Gives the memo the focus colours while it has focus and puts back the saved palette colours
 * afterwards.
 */
#include "kxmemo.h"

#include <QFocusEvent>

TKxMemo::TKxMemo(QWidget* parent) : QPlainTextEdit(parent) {}

void TKxMemo::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    // A second focus-in, as after the window is reactivated, would otherwise save the focus
    // colours as the originals.
    if (m_switched)
        return;
    QPalette p = palette();
    m_backBefore = p.color(QPalette::Base);
    m_textBefore = p.color(QPalette::Text);
    m_switched = true;
    p.setColor(QPalette::Base, ColorBackFocus);
    p.setColor(QPalette::Text, ColorTextFocus);
    setPalette(p);
}

void TKxMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Focus lost to another window or to a popup keeps the focus colours.
    if (!m_switched || event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    m_switched = false;
    QPalette p = palette();
    p.setColor(QPalette::Base, m_backBefore);
    p.setColor(QPalette::Text, m_textBefore);
    setPalette(p);
}

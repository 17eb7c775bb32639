/*
 * A line edit that drops any typed character its KeyFilter rejects; by default the filter is
 * AcceptsChar.
 */
#include "kxeditnum.h"

#include <QKeyEvent>

TKxEditNum::TKxEditNum(QWidget* parent) : TKxEdit(parent), KeyFilter(&TKxEditNum::AcceptsChar) {}

bool TKxEditNum::AcceptsChar(QChar c)
{
    return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char(',') || c == QLatin1Char('-')
        || c == QLatin1Char('.') || c == QLatin1Char('\b') || c == QLatin1Char('\t');
}

void TKxEditNum::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Characters below 32 (Backspace, Tab, Enter) and Ctrl chords are never filtered. An empty
    // KeyFilter lets every key through.
    if (KeyFilter && !text.isEmpty() && text[0].unicode() >= 32 && !(event->modifiers() & Qt::ControlModifier)
        && !KeyFilter(text[0])) {
        event->accept();
        return;
    }
    TKxEdit::keyPressEvent(event);
}

/*
 * Lets QCheckBox handle each focus change first, then hands it to the exit protocol of
 * TKxExitControl.
 */
#include "kxcheckbox.h"

#include <QFocusEvent>

TKxCheckBox::TKxCheckBox(QWidget* parent) : QCheckBox(parent), TKxExitControl(this) {}

void TKxCheckBox::focusInEvent(QFocusEvent* event)
{
    QCheckBox::focusInEvent(event);
    ExitFocusIn(event);
}

void TKxCheckBox::focusOutEvent(QFocusEvent* event)
{
    QCheckBox::focusOutEvent(event);
    ExitFocusOut(event);
}

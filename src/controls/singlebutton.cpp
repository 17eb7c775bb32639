/*
 * Sets up a flat, icon-only tool button that never takes focus.
 */
#include "singlebutton.h"

TSingleButton::TSingleButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFocusPolicy(Qt::NoFocus);
    resize(22, 23);
}

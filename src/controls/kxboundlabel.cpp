#include "kxboundlabel.h"

#include <QResizeEvent>

TKXBoundLabel::TKXBoundLabel(QWidget* owner) : QLabel(owner ? owner->parentWidget() : nullptr)
{
    setObjectName(QStringLiteral("SubLabel"));
    setBuddy(owner);
    if (owner)
        setText(owner->objectName());
    adjustSize();
}

void TKXBoundLabel::SetCaption(const QString& text)
{
    setText(text);
    adjustSize();
}

void TKXBoundLabel::SetCaptionFont(const QFont& font)
{
    setFont(font);
    adjustSize();
}

void TKXBoundLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    emit Resized();
}

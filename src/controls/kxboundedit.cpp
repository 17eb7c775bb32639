#include "kxboundedit.h"

#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

TKXBoundEdit::TKXBoundEdit(TKxLocateCode* owner)
    : TKxEdit(owner->parentWidget())
    , m_owner(owner)
{
    setObjectName(QStringLiteral("SubEdit"));
    // Descriptions are typed in upper case, as they are stored.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = cursorPosition();
            setText(upper);
            setCursorPosition(cursor);
        }
    });
}

void TKXBoundEdit::LinkClick()
{
    KxProtege([&] {
        m_owner->ConsultaCadastro();
    });
}

void TKXBoundEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F11) {
        KxProtege([&] {
            if (event->modifiers() & Qt::ControlModifier) {
                if (m_owner->GetLocateAction())
                    m_owner->ConsultaCadastro();
            } else {
                m_owner->ConsultaRapida();
            }
        });
        event->accept();
        return;
    }
    TKxEdit::keyPressEvent(event);
}

void TKXBoundEdit::contextMenuEvent(QContextMenuEvent* event)
{
    m_owner->PopupMenu()->exec(event->globalPos());
}

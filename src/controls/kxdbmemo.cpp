/*
 * Plain-text editor bound to one field through a field data link: the field's text is shown on
 * data change and written back with SetAsString on update. The editor stays read-only except while
 * the link reports the field as editing. Keys that would change the text first ask the link for
 * edit mode and are swallowed when it is refused, and Escape resets the link. Focus events go to
 * the exit-control base, whose enter and leave hooks recolour the caption and whose BeforeExit
 * writes pending text.
 */
#include "kxdbmemo.h"

#include "kxfield.h"

#include <QFocusEvent>
#include <QKeyEvent>

TKxDBMemo::TKxDBMemo(QWidget* parent)
    : QPlainTextEdit(parent), TKxExitControl(this), m_link(std::make_unique<TKxFieldDataLink>(this))
{
    m_captioned = new TKxCaptioned(this, 9);
    setReadOnly(true);
    m_link->OnDataChange = [this] {
        // Raised so that the textChanged handler does not mark the link modified for text the
        // field itself put there.
        m_settingText = true;
        TKxField* field = m_link->Field();
        setPlainText(field ? field->AsString() : QString());
        m_settingText = false;
    };
    m_link->OnEditingChange = [this] { setReadOnly(!m_link->FieldEditing()); };
    m_link->OnUpdateData = [this] { m_link->Field()->SetAsString(toPlainText()); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            m_link->SetModified();
    });
}

TKxDBMemo::~TKxDBMemo()
{
    // Unbound quietly: the control is not redrawn while its screen is torn down.
    m_link->Detach();
}

void TKxDBMemo::LinkClick()
{
    m_captioned->RunAction();
    setFocus(Qt::OtherFocusReason);
}

void TKxDBMemo::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Keys that would change the text: erase, new line, any printable character typed without
    // Ctrl, paste and cut.
    const bool typing = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete
        || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || (!text.isEmpty() && text[0].unicode() >= 32 && !(event->modifiers() & Qt::ControlModifier))
        || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
    // Escape is consumed only when a field is bound; otherwise it reaches the editor.
    if (event->key() == Qt::Key_Escape && m_link->Field()) {
        m_link->Reset();
        event->accept();
        return;
    }
    if (typing && m_link->Field() && !m_link->EditRequest()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TKxDBMemo::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    ExitFocusIn(event);
}

void TKxDBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    ExitFocusOut(event);
}

void TKxDBMemo::DoEnter()
{
    m_captioned->EnterColour();
}

void TKxDBMemo::DoLeave()
{
    m_captioned->LeaveColour();
}

void TKxDBMemo::BeforeExit()
{
    m_link->WritePending();
}

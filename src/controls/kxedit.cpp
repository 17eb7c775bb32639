#include "kxedit.h"
#include "kxeditcursor.h"

#include "kxdatasource.h"
#include "kxdataset.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QTimer>

namespace kxedit {

// A masked edit whose cursor lies past a position still blank: typing there
// would fill the last positions and drop the rest of what is typed without a
// word. Entering the edit (a click anywhere in it, the focus given back after
// a refused exit) puts the cursor at the first blank position instead; a
// filled edit keeps the cursor where the user clicked, to mend one character.
class TCursorNoVazio final : public QObject {
public:
    explicit TCursorNoVazio(TKxEdit* edit) : QObject(edit), m_edit(edit) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_edit)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            // A click places its cursor after this event: the release below.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
                QTimer::singleShot(0, m_edit, [edit = m_edit] { KxCursorNoPrimeiroVazio(edit); });
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                KxCursorNoPrimeiroVazio(m_edit);
            break;
        default:
            break;
        }
        return false;
    }

private:
    TKxEdit* m_edit;
};

} // namespace kxedit

int KxPrimeiraPosicaoVazia(const TKxEdit* edit)
{
    const TKxEditMask& mask = edit->EditMask();
    if (mask.IsEmpty())
        return -1;
    const QString shown = edit->displayText();
    for (int i = 0; i < mask.Input.size(); ++i) {
        if (!mask.Input[i])
            continue;
        if (i >= shown.size() || shown[i] == mask.Blank || shown[i] == QLatin1Char(' '))
            return i;
    }
    return int(shown.size());
}

void KxCursorNoPrimeiroVazio(TKxEdit* edit)
{
    if (!edit->hasFocus() || edit->hasSelectedText() || edit->isReadOnly())
        return;
    const int vazio = KxPrimeiraPosicaoVazia(edit);
    if (vazio >= 0 && edit->cursorPosition() > vazio)
        edit->setCursorPosition(vazio);
}

TKxEdit::TKxEdit(QWidget* parent) : QLineEdit(parent), TKxExitControl(this)
{
    m_captioned = new TKxCaptioned(this, 8);
    installEventFilter(new kxedit::TCursorNoVazio(this));
}

TKxEdit::~TKxEdit() = default;

void TKxEdit::SetMascara(const QString& value)
{
    QString mask = value;
    if (!mask.isEmpty() && !mask.contains(QLatin1Char(';')))
        mask += QStringLiteral(";0; ");
    m_mascara = mask;
    ApplyEditMask(mask);
    MascaraChanged();
}

void TKxEdit::ApplyEditMask(const QString& mask)
{
    if (mask == m_editMask.Source && (mask.isEmpty() || !inputMask().isEmpty()))
        return;
    // Qt clears the text with a new mask; the text is fitted into it instead.
    TKxEditMask shownMask = m_editMask;
    shownMask.SaveLiterals = true;
    const QString shown = m_editMask.IsEmpty() ? text() : KxMaskValue(shownMask, displayText());
    m_editMask = KxTranslateEditMask(mask);
    setInputMask(m_editMask.QtMask);
    setText(shown);
}

QString TKxEdit::MaskedText() const
{
    if (m_editMask.IsEmpty())
        return text();
    return KxMaskValue(m_editMask, displayText());
}

bool TKxEdit::MaskComplete() const
{
    return m_editMask.IsEmpty() || KxMaskComplete(m_editMask, displayText());
}

void TKxEdit::LinkUp(TKxField* field)
{
    if (!OnLinkup)
        return;
    QVariant result;
    if (m_listSource && !ListFields.isEmpty()) {
        auto* list = dynamic_cast<TKxDataSet*>(m_listSource->DataSet());
        if (list && list->Active() && list->PKField() && field && !field->IsNull())
            result = list->Lookup(list->PKField()->FieldName(), field->Value(), ListFields.join(QLatin1Char(';')));
    }
    OnLinkup(result);
}

void TKxEdit::LinkClick()
{
    m_captioned->RunAction();
    setFocus(Qt::OtherFocusReason);
}

void TKxEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    ExitFocusIn(event);
}

void TKxEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    ExitFocusOut(event);
}

void TKxEdit::DoEnter()
{
    m_captioned->EnterColour();
}

void TKxEdit::DoLeave()
{
    m_captioned->LeaveColour();
}

QSize TKxEdit::minimumSizeHint() const
{
    return m_captioned->MinimoComLegenda(QLineEdit::minimumSizeHint());
}

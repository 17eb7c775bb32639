#include "kxedit.h"

#include "kxdatasource.h"
#include "kxdataset.h"

#include <QFocusEvent>

TKxEdit::TKxEdit(QWidget* parent) : QLineEdit(parent), TKxExitControl(this)
{
    m_captioned = new TKxCaptioned(this, 8);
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

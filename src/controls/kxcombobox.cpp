/*
 * Makes the combo editable or select-only according to its style, and reads and writes its text to
 * match. A TKxCaptioned helper draws the caption, runs the link action and widens the minimum
 * size. Focus changes go to the exit protocol after QComboBox has handled them. DoEnter and
 * DoLeave only recolour the caption.
 */
#include "kxcombobox.h"

#include <QFocusEvent>
#include <QLineEdit>

TKxComboBox::TKxComboBox(QWidget* parent) : QComboBox(parent), TKxExitControl(this)
{
    m_captioned = new TKxCaptioned(this, 9);
    SetStyle(csDropDown);
}

void TKxComboBox::SetStyle(TComboBoxStyle value)
{
    m_style = value;
    const bool editable = !IsListStyle();
    // setEditable is called only on a real change. NoInsert stops Enter from adding the typed text
    // as a new item.
    if (editable != isEditable()) {
        setEditable(editable);
        if (editable)
            setInsertPolicy(QComboBox::NoInsert);
    }
}

QString TKxComboBox::Text() const
{
    if (!IsListStyle())
        return lineEdit() ? lineEdit()->text() : currentText();
    return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
}

void TKxComboBox::SetText(const QString& value)
{
    if (value == Text())
        return;
    if (m_style != csDropDown) {
        // The match is exact and case-sensitive, and an empty value gives -1. For example, 'abc'
        // missing from a list style gives -1 and clears the selection.
        const int index = value.isEmpty() ? -1 : findText(value, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (index >= 0 || IsListStyle()) {
            setCurrentIndex(index);
            if (index >= 0 || IsListStyle())
                return;
        }
    }
    // Reached by csDropDown always and by csSimple when no item matched: the text goes straight
    // into the edit part.
    if (lineEdit())
        lineEdit()->setText(value);
}

void TKxComboBox::LinkClick()
{
    m_captioned->RunAction();
    // Focus returns to the combo after the action.
    setFocus(Qt::OtherFocusReason);
}

void TKxComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    ExitFocusIn(event);
}

void TKxComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    ExitFocusOut(event);
}

void TKxComboBox::DoEnter()
{
    m_captioned->EnterColour();
}

void TKxComboBox::DoLeave()
{
    m_captioned->LeaveColour();
}

QSize TKxComboBox::minimumSizeHint() const
{
    return m_captioned->MinimoComLegenda(QComboBox::minimumSizeHint());
}

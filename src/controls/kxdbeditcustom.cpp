/*
 * Binds a TKxEdit to one field through a TKxFieldDataLink, keeping the line edit read-only unless
 * the field is being edited. The link calls DataChange to show the value, UpdateData to store the
 * masked text, and EditingChange to toggle read-only. DataChange shows plain edit text while
 * focused in a modifiable record and display text otherwise. Typing, pasting, cutting and the
 * context menu first ask the link for edit mode. m_focused selects between the two text forms, and
 * each switch resets the link. MaxLength follows a string field's size when LimitaAoTamanho is on,
 * and goes back to 32767 when the field or data set changes.
 */
#include "kxdbeditcustom.h"

#include "kxlegendacoluna.h"

#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>

TKxDBEditCustom::TKxDBEditCustom(QWidget* parent)
    : TKxEdit(parent), m_link(std::make_unique<TKxFieldDataLink>(this))
{
    // The edit starts read-only, and only EditingChange lifts this once the link is editing.
    QLineEdit::setReadOnly(true);
    m_link->OnDataChange = [this] { DataChange(); };
    m_link->OnEditingChange = [this] { EditingChange(); };
    m_link->OnUpdateData = [this] { UpdateData(); };
    m_link->OnActiveChange = [this] { ResetMaxLength(); };
    // textEdited fires only for user edits. m_settingText is checked as well, so text set by the
    // program never marks the link modified.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!m_settingText)
            m_link->SetModified();
    });
}

TKxDBEditCustom::~TKxDBEditCustom()
{
    // Unbound quietly: the control is not redrawn while its screen is torn down.
    m_link->Detach();
}

void TKxDBEditCustom::SetDataSource(TKxDataSource* value)
{
    m_link->SetDataSource(value);
}

void TKxDBEditCustom::SetDataField(const QString& value)
{
    // Reset runs before the name changes, so the length is compared with the old field's size.
    ResetMaxLength();
    m_link->SetFieldName(value);
}

// Builds the editing text with a comma as decimal separator. For example, a BCD of 12.500 gives
// '12,5' and 12.000 gives '12'. Zeros are trimmed only after a '.', so '100' stays '100'. Floats
// keep 15 significant digits.
QString TKxDBEditCustom::FieldEditText(const TKxField* field)
{
    if (!field || field->IsNull())
        return QString();
    switch (field->DataType()) {
    case ftFloat: {
        QString s = QString::number(field->AsFloat(), 'g', 15);
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
        QString s = field->AsBCD().ToString();
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return QString::number(field->AsLargeInt());
    case ftDate:
        return field->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    case ftString:
    case ftMemo:
        return field->AsString();
    default:
        return field->DisplayText();
    }
}

void TKxDBEditCustom::DataChange()
{
    m_settingText = true;
    TKxField* field = m_link->Field();
    if (field) {
        if (!field->EditMask.isEmpty())
            ApplyEditMask(field->EditMask);
        // Applies only while maxLength is still QLineEdit's default of 32767 and no mask is set.
        // For example, a string field of size 40 gets maxLength 40.
        if (LimitaAoTamanho() && field->DataType() == ftString && maxLength() >= 32767 && field->Size() > 0
            && EditMask().IsEmpty())
            setMaxLength(field->Size());
        // Focused in a modifiable record, the plain value is shown for editing. Otherwise the
        // formatted DisplayText is shown.
        if (m_focused && m_link->CanModify()) {
            setText(FieldEditText(field).trimmed());
        } else {
            setText(field->DisplayText());
        }
        // Numeric types, including currency and both BCD types, align right, and everything else
        // aligns left.
        setAlignment(field->IsNumeric() || field->DataType() == ftCurrency || field->DataType() == ftBCD
                             || field->DataType() == ftFMTBcd
                         ? Qt::AlignRight | Qt::AlignVCenter
                         : Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        ApplyEditMask(QString());
        setText(QString());
    }
    m_settingText = false;
}

void TKxDBEditCustom::UpdateData()
{
    TKxField* field = m_link->Field();
    // An incomplete mask throws before the field is touched, naming the field through
    // KxLegendaDoCampo.
    if (!MaskComplete())
        throw EKxError(QStringLiteral("-Valor incompleto para o campo '%1'.").arg(KxLegendaDoCampo(field)));
    field->SetAsString(MaskedText());
}

void TKxDBEditCustom::EditingChange()
{
    QLineEdit::setReadOnly(!m_link->FieldEditing());
}

bool TKxDBEditCustom::IsValidChar(QChar c) const
{
    TKxField* field = m_link->Field();
    if (!field)
        return true;
    // Signs are accepted at any position in the text.
    const bool sign = c == QLatin1Char('+') || c == QLatin1Char('-');
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return c.isDigit() || sign;
    case ftFloat:
        // Floats also accept e or E for an exponent, e.g. '1,5e3'.
        return c.isDigit() || sign || c == QLatin1Char(',') || c == QLatin1Char('e') || c == QLatin1Char('E');
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return c.isDigit() || sign || c == QLatin1Char(',');
    default:
        // Fields that are not numeric accept any character.
        return true;
    }
}

void TKxDBEditCustom::SetFocused(bool value)
{
    if (value == m_focused)
        return;
    m_focused = value;
    // Resetting the link on each switch redraws the text for the new focus state.
    m_link->Reset();
}

void TKxDBEditCustom::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const QString text = event->text();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (key == Qt::Key_Escape) {
        if (m_link->Field()) {
            m_link->Reset();
            selectAll();
            event->accept();
            return;
        }
    }
    // These keys change the text without typing a printable character, so they also need edit
    // mode.
    bool wantsEdit = key == Qt::Key_Delete || key == Qt::Key_Backspace
        || (key == Qt::Key_Insert && (event->modifiers() & Qt::ShiftModifier))
        || (ctrl && (key == Qt::Key_V || key == Qt::Key_X))
        || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Undo);
    // A printable character without Ctrl is checked against the field type first. A refused one
    // beeps and is dropped before edit mode is requested.
    if (!text.isEmpty() && !ctrl && text[0].unicode() >= 32) {
        if (!IsValidChar(text[0])) {
            QApplication::beep();
            event->accept();
            return;
        }
        wantsEdit = true;
    }
    // When edit mode is refused, the key is swallowed and the text stays as it is.
    if (wantsEdit && m_link->Field() && !m_link->EditRequest()) {
        event->accept();
        return;
    }
    TKxEdit::keyPressEvent(event);
}

void TKxDBEditCustom::contextMenuEvent(QContextMenuEvent* event)
{
    // Cut and paste from the menu change the text: ask for the edit first.
    if (m_link->Field())
        m_link->EditRequest();
    TKxEdit::contextMenuEvent(event);
}

void TKxDBEditCustom::focusInEvent(QFocusEvent* event)
{
    // Focus-in switches to the edit form only when the control does not already count as entered.
    if (!Entered())
        SetFocused(true);
    TKxEdit::focusInEvent(event);
}

void TKxDBEditCustom::BeforeExit()
{
    m_link->WritePending();
}

void TKxDBEditCustom::ExitRefused()
{
    selectAll();
}

void TKxDBEditCustom::DoLeave()
{
    // Leaving switches back to the display form before the base class's leave handling runs.
    SetFocused(false);
    TKxEdit::DoLeave();
}

void TKxDBEditCustom::ResetMaxLength()
{
    // Only a length below 32767 that still equals the string field's size is undone, so a length
    // set by other means is kept.
    if (maxLength() >= 32767)
        return;
    TKxClientDataSet* dataSet = m_link->DataSet();
    TKxField* field = dataSet ? dataSet->FindField(m_link->FieldName()) : nullptr;
    if (field && field->DataType() == ftString && field->Size() == maxLength())
        setMaxLength(32767);
}

void TKxDBEditCustom::MascaraChanged()
{
    // After a mask change, a bound edit resets its link.
    if (m_link->Field())
        m_link->Reset();
}

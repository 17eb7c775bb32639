/*
 * Ties the captioned combo to one field through a TKxFieldDataLink. The link calls DataChange to
 * show the field's text, EditingChange to make the edit part read-only outside editing, and
 * UpdateData to store the text. Every kind of user input (a chosen item, typed text, opening the
 * list, navigation keys, the wheel) first asks the link for edit mode, and is refused or reset
 * when that fails. m_settingText marks text the program sets, so it never counts as user input.
 */
#include "kxdbcomboboxcustom.h"

#include "kxcampodigitado.h"
#include "kxdbeditcustom.h"
#include "kxfield.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

TKxDBComboBoxCustom::TKxDBComboBoxCustom(QWidget* parent)
    : TKxComboBox(parent), m_link(std::make_unique<TKxFieldDataLink>(this))
{
    m_link->OnDataChange = [this] { DataChange(); };
    m_link->OnEditingChange = [this] { EditingChange(); };
    m_link->OnUpdateData = [this] { UpdateData(); };
    connect(this, &QComboBox::activated, this, [this](int) {
        // A choice in the list is the user's input of this field.
        KxMarcaDigitado(this);
        UserChanged();
    });
    connect(this, &QComboBox::editTextChanged, this, [this](const QString&) {
        // setText leaves isModified false and typing sets it, so only typed text marks the record.
        if (!m_settingText && lineEdit() && lineEdit()->isModified())
            UserChanged();
    });
    EditingChange();
}

TKxDBComboBoxCustom::~TKxDBComboBoxCustom()
{
    // Unbound quietly: the control is not redrawn while its screen is torn down.
    m_link->Detach();
}

void TKxDBComboBoxCustom::SetItems(const QStringList& items)
{
    // clear and addItems emit text signals. The flag keeps these from reaching UserChanged, and
    // the field is read again afterwards so the text matches the new list.
    m_settingText = true;
    clear();
    addItems(items);
    setCurrentIndex(-1);
    m_settingText = false;
    DataChange();
}

void TKxDBComboBoxCustom::UserChanged()
{
    if (m_settingText)
        return;
    // If edit mode is refused, the shown text goes back to the field's value.
    if (!m_link->EditRequest()) {
        m_link->Reset();
        return;
    }
    m_link->SetModified();
}

void TKxDBComboBoxCustom::DataChange()
{
    // While the popup is open, a field refresh does not overwrite the highlighted choice. csSimple
    // ignores this.
    if (m_popupShown && Style() != csSimple)
        return;
    m_settingText = true;
    TKxField* field = m_link->Field();
    SetText(field ? TKxDBEditCustom::FieldEditText(field) : QString());
    if (lineEdit())
        lineEdit()->setModified(false);
    m_settingText = false;
}

void TKxDBComboBoxCustom::UpdateData()
{
    m_link->Field()->SetAsString(Text());
}

void TKxDBComboBoxCustom::EditingChange()
{
    if (lineEdit())
        lineEdit()->setReadOnly(!m_link->FieldEditing());
}

void TKxDBComboBoxCustom::showPopup()
{
    if (m_link->Field() && !m_link->EditRequest())
        return;
    m_popupShown = true;
    TKxComboBox::showPopup();
}

void TKxDBComboBoxCustom::hidePopup()
{
    TKxComboBox::hidePopup();
    m_popupShown = false;
    // Closing the list without edit mode puts back the field's text.
    if (!m_link->FieldEditing())
        m_link->Reset();
}

void TKxDBComboBoxCustom::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape && m_link->Field()) {
        m_link->Reset();
        if (lineEdit())
            lineEdit()->selectAll();
        event->accept();
        return;
    }
    const QString text = event->text();
    // Printable text without Ctrl counts as typing. For example 'a' (97) does, while Tab and
    // Enter, below 32, do not.
    const bool typing = key == Qt::Key_Backspace || key == Qt::Key_Delete
        || (!text.isEmpty() && text[0].unicode() >= 32 && !(event->modifiers() & Qt::ControlModifier))
        || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
    const bool moving = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp
        || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
    // Moving keys change the selected item in list styles or when there is no edit part, so they
    // need edit mode there.
    if ((typing || (moving && IsListStyle()) || (moving && !lineEdit())) && m_link->Field()
        && !m_link->EditRequest()) {
        event->accept();
        return;
    }
    // In an editable style, a moving key is swallowed while the field is not being edited.
    if (moving && m_link->Field() && !m_link->FieldEditing()) {
        event->accept();
        return;
    }
    TKxComboBox::keyPressEvent(event);
}

void TKxDBComboBoxCustom::wheelEvent(QWheelEvent* event)
{
    if (m_link->Field() && !m_link->EditRequest()) {
        // Ignoring lets the wheel pass on to the parent, e.g. a scrolling screen.
        event->ignore();
        return;
    }
    TKxComboBox::wheelEvent(event);
}

void TKxDBComboBoxCustom::BeforeExit()
{
    m_link->WritePending();
}

void TKxDBComboBoxCustom::ExitRefused()
{
    // After a refused exit, the text is selected for retyping.
    if (lineEdit())
        lineEdit()->selectAll();
}

/*
 * Binds the check box to one field through a TKxFieldDataLink: OnDataChange reads the field into
 * the check state, and OnUpdateData writes the state back. A user toggle first asks the link for
 * edit mode, then marks it modified. Escape resets the box from the field, and leaving the control
 * writes pending changes. Field text is matched, ignoring case, against ';'-separated entry lists,
 * and the first entry of a list is what gets written.
 */
#include "kxdbcheckboxcustom.h"

#include "kxfield.h"

#include <QKeyEvent>

namespace kxdbcheckboxcustom {

// Example: 'yes' matches the entries 'S;Yes;1'.
bool MatchesEntry(const QString& text, const QString& entries)
{
    for (const QString& entry : entries.split(QLatin1Char(';')))
        if (text.compare(entry, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace kxdbcheckboxcustom

TKxDbCheckBoxCustom::TKxDbCheckBoxCustom(QWidget* parent)
    : TKxCheckBox(parent), m_link(std::make_unique<TKxFieldDataLink>(this))
{
    m_link->OnDataChange = [this] { DataChange(); };
    m_link->OnUpdateData = [this] { UpdateData(); };
    setCheckState(Qt::Unchecked);
}

TKxDbCheckBoxCustom::~TKxDbCheckBoxCustom()
{
    // Unbound quietly: the control is not redrawn while its screen is torn down.
    m_link->Detach();
}

void TKxDbCheckBoxCustom::SetValueChecked(const QString& value)
{
    m_valueChecked = value;
    DataChange();
}

void TKxDbCheckBoxCustom::SetValueUnchecked(const QString& value)
{
    m_valueUnchecked = value;
    DataChange();
}

Qt::CheckState TKxDbCheckBoxCustom::GetFieldState()
{
    TKxField* field = m_link->Field();
    if (!field)
        return Qt::Unchecked;
    // A null field shows grayed even when AllowGrayed is off.
    if (field->IsNull())
        return Qt::PartiallyChecked;
    if (field->DataType() == ftBoolean)
        return field->AsBoolean() ? Qt::Checked : Qt::Unchecked;
    const QString text = field->AsString();
    if (kxdbcheckboxcustom::MatchesEntry(text, m_valueChecked))
        return Qt::Checked;
    if (kxdbcheckboxcustom::MatchesEntry(text, m_valueUnchecked))
        return Qt::Unchecked;
    // A value found in neither list also shows grayed.
    return Qt::PartiallyChecked;
}

void TKxDbCheckBoxCustom::DataChange()
{
    const Qt::CheckState state = GetFieldState();
    // Tristate is on for a grayed state or when AllowGrayed is set. Otherwise a user click moves
    // between two states only.
    setTristate(state == Qt::PartiallyChecked || m_allowGrayed);
    setCheckState(state);
}

void TKxDbCheckBoxCustom::UpdateData()
{
    TKxField* field = m_link->Field();
    const Qt::CheckState state = checkState();
    // Grayed clears the field to null. A string field gets the first entry, e.g. 'True' from
    // ValueChecked 'True;T'.
    if (state == Qt::PartiallyChecked)
        field->Clear();
    else if (field->DataType() == ftBoolean)
        field->SetAsBoolean(state == Qt::Checked);
    else
        field->SetAsString((state == Qt::Checked ? m_valueChecked : m_valueUnchecked).section(QLatin1Char(';'), 0, 0));
}

void TKxDbCheckBoxCustom::nextCheckState()
{
    // An unbound box toggles freely. A bound one toggles only once the link grants the edit
    // request.
    if (m_link->Field() && !m_link->EditRequest())
        return;
    if (m_allowGrayed) {
        setTristate(true);
        // With AllowGrayed the click cycles Unchecked (0), PartiallyChecked (1), Checked (2), then
        // back to Unchecked.
        setCheckState(Qt::CheckState((checkState() + 1) % 3));
    } else {
        // From grayed, a click goes to Checked.
        const Qt::CheckState next = checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        setTristate(false);
        setCheckState(next);
    }
    m_link->SetModified();
}

void TKxDbCheckBoxCustom::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_link->Field()) {
        m_link->Reset();
        event->accept();
        return;
    }
    // Backspace only asks for edit mode, then the base class handles the key as usual.
    if (event->key() == Qt::Key_Backspace && m_link->Field())
        m_link->EditRequest();
    TKxCheckBox::keyPressEvent(event);
}

void TKxDbCheckBoxCustom::BeforeExit()
{
    m_link->WritePending();
}

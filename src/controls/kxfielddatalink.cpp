#include "kxfielddatalink.h"

#include "kxdatasource.h"
#include "kxexception.h"
#include "kxmessages.h"

#include <QWidget>

namespace kxfielddatalink {

// Whether an ancestor of the control is deleting its children: Qt has emptied
// the places of those already deleted, so a redraw that looks at its siblings
// (a check box unchecked looks for a checked sibling) would read a null one;
// and the screen's own handlers belong to a half-destroyed object.
bool TearingDown(const QWidget* control)
{
    for (const QObject* ancestor = control ? control->parent() : nullptr; ancestor; ancestor = ancestor->parent()) {
        if (ancestor->children().contains(nullptr))
            return true;
    }
    return false;
}

} // namespace kxfielddatalink

TKxFieldDataLink::TKxFieldDataLink(QWidget* control) : m_control(control)
{
    VisualControl = true;
}

void TKxFieldDataLink::SetFieldName(const QString& value)
{
    if (value == m_fieldName)
        return;
    m_fieldName = value;
    UpdateField();
}

bool TKxFieldDataLink::CanModify() const
{
    return !ReadOnly() && m_field && !m_field->ReadOnly;
}

bool TKxFieldDataLink::EditRequest()
{
    // Called from key and mouse handlers: a refusal of the data set (its
    // before-edit event) is shown here, as nothing may cross the event loop.
    try {
        if (CanModify())
            Edit();
    } catch (const EKxAbort&) {
    } catch (const EKxError& e) {
        Mensagem(e.Message());
    }
    UpdateRightEditing();
    return m_fieldEditing;
}

void TKxFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

void TKxFieldDataLink::WritePending()
{
    m_fromControl = true;
    try {
        UpdateRecord();
    } catch (...) {
        m_fromControl = false;
        throw;
    }
    m_fromControl = false;
}

void TKxFieldDataLink::UpdateField()
{
    if (Active() && !m_fieldName.isEmpty())
        SetField(DataSet()->FieldByName(m_fieldName));
    else
        SetField(nullptr);
}

void TKxFieldDataLink::SetField(TKxField* value)
{
    if (value == m_field)
        return;
    m_field = value;
    UpdateRightEditing();
    RecordChanged(nullptr);
}

void TKxFieldDataLink::UpdateRightEditing()
{
    const bool editing = Editing() && CanModify();
    if (editing != m_fieldEditing) {
        m_fieldEditing = editing;
        m_modified = false;
        if (OnEditingChange)
            OnEditingChange();
    }
}

void TKxFieldDataLink::ActiveChanged()
{
    // A data set or source dying with the screen: let go without a redraw.
    if (!Active() && kxfielddatalink::TearingDown(m_control)) {
        m_field = nullptr;
        m_fieldEditing = false;
        m_modified = false;
        return;
    }
    UpdateField();
    if (OnActiveChange)
        OnActiveChange();
}

void TKxFieldDataLink::EditingChanged()
{
    UpdateRightEditing();
}

void TKxFieldDataLink::LayoutChanged()
{
    UpdateField();
}

void TKxFieldDataLink::RecordChanged(TKxField* field)
{
    if (!field || field == m_field) {
        if (OnDataChange)
            OnDataChange();
        m_modified = false;
    }
}

void TKxFieldDataLink::UpdateData()
{
    if (m_modified) {
        // A refused value keeps the mark: the next update tries again.
        if (m_field && OnUpdateData)
            OnUpdateData();
        m_modified = false;
    }
    if (m_field && OnCheckRecord && !m_fromControl)
        OnCheckRecord();
}

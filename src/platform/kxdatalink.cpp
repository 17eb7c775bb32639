/*
 * Tracks whether a control's data source is active and editing, and turns the source's events into
 * virtual calls. SetDataSource registers the link in the source's list, and the source then calls
 * DataSetEvent. deUpdateState recomputes the flags in UpdateState; the other events reach the
 * overrides only while the link is active.
 */
#include "kxdatalink.h"

#include "kxdatasource.h"

TKxDataLink::TKxDataLink() = default;

TKxDataLink::~TKxDataLink()
{
    Detach();
}

void TKxDataLink::Detach()
{
    // The flags are cleared directly rather than through UpdateState, so no ActiveChanged or
    // EditingChanged reaches the control.
    if (m_dataSource)
        m_dataSource->RemoveLink(this);
    m_dataSource = nullptr;
    m_active = false;
    m_editing = false;
}

void TKxDataLink::SetDataSource(TKxDataSource* value)
{
    if (value == m_dataSource)
        return;
    if (m_dataSource)
        m_dataSource->RemoveLink(this);
    m_dataSource = value;
    if (m_dataSource)
        m_dataSource->AddLink(this);
    UpdateState();
}

void TKxDataLink::DataSourceGone()
{
    // The source has already emptied its link list, so RemoveLink is not called here.
    m_dataSource = nullptr;
    UpdateState();
}

TKxClientDataSet* TKxDataLink::DataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

void TKxDataLink::SetReadOnly(bool value)
{
    if (value == m_readOnly)
        return;
    m_readOnly = value;
    UpdateState();
}

bool TKxDataLink::Edit()
{
    if (!m_readOnly && m_dataSource)
        m_dataSource->Edit();
    // m_editing changes only in UpdateState, so this is true only if the edit request came back as
    // a state event.
    return m_editing;
}

void TKxDataLink::UpdateRecord()
{
    // While this is set, field and record changes skip RecordChanged, so writing the control's
    // value does not reload the control. It is cleared on exceptions too.
    m_updating = true;
    try {
        UpdateData();
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void TKxDataLink::UpdateState()
{
    const bool active = m_dataSource && m_dataSource->Enabled() && DataSet() && DataSet()->Active();
    if (active != m_active) {
        m_active = active;
        ActiveChanged();
    }
    const TDataSetState state = m_dataSource ? m_dataSource->State() : dsInactive;
    const bool editing = m_active && (state == dsEdit || state == dsInsert);
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

void TKxDataLink::DataSetEvent(TKxClientDataSet* dataSet, TKxDataEvent event, TKxField* field)
{
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    // deUpdateState has already passed, since it is the event that can make the link active.
    if (!m_active)
        return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!m_updating)
            RecordChanged(event == deFieldChange ? field : nullptr);
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled();
        break;
    case deLayoutChange:
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    default:
        break;
    }
}

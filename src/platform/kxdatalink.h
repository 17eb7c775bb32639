#pragma once

#include "kxclientdataset.h"

class TKxDataSource;

// A control's tie to a data source: follows the data set's open, edit and
// record changes through the data source and hands them to the virtual
// notifications below, which the control's link overrides.
class TKxDataLink : public TKxDataSetObserver {
public:
    TKxDataLink();
    ~TKxDataLink() override;
    TKxDataLink(const TKxDataLink&) = delete;
    TKxDataLink& operator=(const TKxDataLink&) = delete;

    TKxDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(TKxDataSource* value);
    // Leaves the data source without a word to the control: for a control's
    // destructor, where redrawing would reach widgets already half destroyed.
    void Detach();
    TKxClientDataSet* DataSet() const;

    // The data source is enabled and its data set open.
    bool Active() const { return m_active; }
    // Active and the data set in edit or insert state.
    bool Editing() const { return m_editing; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    // Asks the data source to edit (unless read-only) and answers Editing.
    bool Edit();
    // Writes the control's pending value into the record (UpdateData).
    void UpdateRecord();
    // A visual link follows the data set's disable-controls switch.
    bool VisualControl = false;

    // From the data source.
    void DataSetEvent(TKxClientDataSet* dataSet, TKxDataEvent event, TKxField* field) override;

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled() { DataSetChanged(); }
    // A field changed (field given) or the whole record (nullptr).
    virtual void RecordChanged(TKxField* field) {}
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}

private:
    friend class TKxDataSource;
    void UpdateState();
    void DataSourceGone();

    TKxDataSource* m_dataSource = nullptr;
    bool m_active = false;
    bool m_editing = false;
    bool m_readOnly = false;
    bool m_updating = false;
};

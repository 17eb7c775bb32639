#pragma once

#include "kxdatalink.h"

#include <QString>
#include <functional>

class QWidget;
class TKxField;

// The link between a data-aware control and one field. A text that cannot be
// converted to the field's type is refused (the control shows why and keeps
// the focus); the typed text is never silently replaced by a null.
class TKxFieldDataLink final : public TKxDataLink {
public:
    explicit TKxFieldDataLink(QWidget* control);

    QWidget* Control() const { return m_control; }
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& value);
    TKxField* Field() const { return m_field; }
    // The data set is editing and the field may be modified.
    bool FieldEditing() const { return m_fieldEditing; }
    bool Modified() const { return m_modified; }
    void SetModified() { m_modified = true; }
    // Not read-only, a field bound and the field itself modifiable.
    bool CanModify() const;
    // Asks the data source to edit when the field may be modified; answers FieldEditing.
    bool EditRequest();
    // Re-reads the value from the field.
    void Reset();
    // Writes the control's pending value, as the control does when it is left
    // (OnCheckRecord is the data set's, not run here).
    void WritePending();

    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnActiveChange;
    // Every time the data set asks its controls for their values (before a
    // post), after the pending value is written; throws to stop the post.
    std::function<void()> OnCheckRecord;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TKxField* field) override;
    void UpdateData() override;

private:
    void UpdateField();
    void SetField(TKxField* value);
    void UpdateRightEditing();

    QWidget* m_control;
    QString m_fieldName;
    TKxField* m_field = nullptr;
    bool m_fieldEditing = false;
    bool m_modified = false;
    bool m_fromControl = false;
};

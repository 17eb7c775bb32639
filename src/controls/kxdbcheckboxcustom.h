#pragma once

#include "kxcheckbox.h"
#include "kxfielddatalink.h"

#include <memory>

class TKxDataSource;
class TKxField;

// The check box bound to one field: checked, unchecked or grayed by the
// field's value against ValueChecked and ValueUnchecked (";"-separated
// entries, any letter case). Toggling asks the data source to edit first.
class TKxDbCheckBoxCustom : public TKxCheckBox {
    Q_OBJECT
public:
    explicit TKxDbCheckBoxCustom(QWidget* parent = nullptr);
    ~TKxDbCheckBoxCustom() override;

    TKxDataSource* DataSource() const { return m_link->DataSource(); }
    void SetDataSource(TKxDataSource* value) { m_link->SetDataSource(value); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString& value) { m_link->SetFieldName(value); }
    bool ReadOnly() const { return m_link->ReadOnly(); }
    void SetReadOnly(bool value) { m_link->SetReadOnly(value); }
    TKxField* GetField() const { return m_link->Field(); }
    TKxFieldDataLink* DataLink() const { return m_link.get(); }

    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool value) { m_allowGrayed = value; }
    QString ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QString& value);
    QString ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString& value);

protected:
    virtual Qt::CheckState GetFieldState();
    void DataChange();
    void UpdateData();

    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* event) override;
    void BeforeExit() override;

private:
    std::unique_ptr<TKxFieldDataLink> m_link;
    bool m_allowGrayed = false;
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
};

#pragma once

#include "kxcombobox.h"
#include "kxfielddatalink.h"

#include <memory>

class TKxDataSource;
class TKxField;

// The captioned combo box bound to one field: the combo text is the field's
// text; typing or choosing asks the data source to edit first.
class TKxDBComboBoxCustom : public TKxComboBox {
    Q_OBJECT
public:
    explicit TKxDBComboBoxCustom(QWidget* parent = nullptr);
    ~TKxDBComboBoxCustom() override;

    TKxDataSource* DataSource() const { return m_link->DataSource(); }
    void SetDataSource(TKxDataSource* value) { m_link->SetDataSource(value); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString& value) { m_link->SetFieldName(value); }
    bool ReadOnly() const { return m_link->ReadOnly(); }
    void SetReadOnly(bool value) { m_link->SetReadOnly(value); }
    TKxField* GetField() const { return m_link->Field(); }
    TKxFieldDataLink* DataLink() const { return m_link.get(); }
    // Replacing the items re-reads the field.
    void SetItems(const QStringList& items);

    void showPopup() override;
    void hidePopup() override;

protected:
    virtual void DataChange();
    virtual void UpdateData();
    void EditingChange();

    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void BeforeExit() override;
    void ExitRefused() override;

    bool m_settingText = false;

private:
    void UserChanged();

    std::unique_ptr<TKxFieldDataLink> m_link;
    bool m_popupShown = false;
};

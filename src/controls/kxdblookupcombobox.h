#pragma once

#include "kxcombobox.h"
#include "kxfielddatalink.h"

#include <QPointer>
#include <memory>

class TKxDataSource;
class TKxField;

// Captioned lookup combo: lists ListField of the rows of ListSource's data set
// and stores the chosen row's KeyField into DataField.
class TKxDBLookupComboBox : public TKxComboBox {
    Q_OBJECT
public:
    explicit TKxDBLookupComboBox(QWidget* parent = nullptr);
    ~TKxDBLookupComboBox() override;

    TKxDataSource* DataSource() const { return m_link->DataSource(); }
    void SetDataSource(TKxDataSource* value) { m_link->SetDataSource(value); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString& value) { m_link->SetFieldName(value); }
    TKxField* GetField() const { return m_link->Field(); }
    TKxDataSource* ListSource() const { return m_listSource; }
    void SetListSource(TKxDataSource* value);
    QString KeyField;
    QString ListField;
    // A switch: when set, the action button's click reloads the list and takes
    // the list data set's key into the field.
    TKxDataSource* LinkSource() const { return m_linkSource; }
    void SetLinkSource(TKxDataSource* value) { m_linkSource = value; }
    // Reads the list again from ListSource's data set.
    void ReloadList();

    void LinkClick() override;

protected:
    void BeforeExit() override;

private:
    void DataChange();

    std::unique_ptr<TKxFieldDataLink> m_link;
    QPointer<TKxDataSource> m_listSource;
    QPointer<TKxDataSource> m_linkSource;
    bool m_settingText = false;
};

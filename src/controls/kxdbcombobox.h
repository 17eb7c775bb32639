#pragma once

#include "kxdbcomboboxcustom.h"

#include <QStringList>

// Combo box that shows texts while storing codes: Items[i] is shown for the
// field value ItemsKey[i].
class TKxDBComboBox : public TKxDBComboBoxCustom {
    Q_OBJECT
public:
    explicit TKxDBComboBox(QWidget* parent = nullptr);

    QStringList ItemsKey() const { return m_itemsKey; }
    void SetItemsKey(const QStringList& value) { m_itemsKey = value; }
    // Re-reads the field (after a screen changes the items or ItemsKey).
    void UpdateText();

protected:
    void DataChange() override;
    void UpdateData() override;

private:
    QStringList m_itemsKey;
};

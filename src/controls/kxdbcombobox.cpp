/*
 * Shows texts while storing codes. On reading, the field's text is looked up in ItemsKey and the
 * item at that index is shown. On writing, the shown text is looked up among the items and its key
 * is stored. Either way, when no match is found the raw text is used.
 */
#include "kxdbcombobox.h"

#include "kxdbeditcustom.h"
#include "kxfield.h"

#include <QAbstractItemView>
#include <QLineEdit>

TKxDBComboBox::TKxDBComboBox(QWidget* parent) : TKxDBComboBoxCustom(parent) {}

void TKxDBComboBox::UpdateText()
{
    DataChange();
}

void TKxDBComboBox::DataChange()
{
    // While the list is open the shown text is left alone, except in csSimple.
    if (view()->isVisible() && Style() != csSimple)
        return;
    TKxField* field = GetField();
    if (!field) {
        TKxDBComboBoxCustom::DataChange();
        return;
    }
    const QString value = TKxDBEditCustom::FieldEditText(field);
    const int i = m_itemsKey.indexOf(value.trimmed());
    m_settingText = true;
    if (i >= 0 && i < count())
        SetText(itemText(i).trimmed());
    else
        SetText(value);
    if (lineEdit())
        lineEdit()->setModified(false);
    m_settingText = false;
}

void TKxDBComboBox::UpdateData()
{
    const QString shown = Text();
    const int i = findText(shown, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i >= 0 && i < m_itemsKey.size() && !m_itemsKey.isEmpty())
        GetField()->SetAsString(m_itemsKey.at(i).trimmed());
    else
        GetField()->SetAsString(shown);
}

/*
 * Shows one column of a list data set in a drop-down list and keeps a bound field equal to the key
 * of the chosen row. A field data link works in both directions: its data-change handler
 * (DataChange) selects the item whose stored key matches the field, and its update-data handler
 * writes the current item's key or clears the field. m_settingText is raised while the code itself
 * fills or moves the list, so the activated handler ignores those changes. The list is rebuilt
 * when ListSource is set, and again after the action button's click when LinkSource is set.
 */
#include "kxdblookupcombobox.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxprotege.h"

TKxDBLookupComboBox::TKxDBLookupComboBox(QWidget* parent)
    : TKxComboBox(parent), m_link(std::make_unique<TKxFieldDataLink>(this))
{
    SetStyle(csDropDownList);
    m_link->OnDataChange = [this] { DataChange(); };
    m_link->OnUpdateData = [this] {
        const int i = currentIndex();
        // With no item selected (index -1) the field is cleared instead of being given an invalid
        // item data.
        if (i < 0)
            m_link->Field()->Clear();
        else
            m_link->Field()->SetValue(itemData(i));
    };
    connect(this, &QComboBox::activated, this, [this](int) {
        if (m_settingText)
            return;
        // When the edit request is refused, the link is reset and nothing is marked modified, so
        // the pick does not reach the field.
        if (!m_link->EditRequest()) {
            m_link->Reset();
            return;
        }
        m_link->SetModified();
        // The choice reaches the field at once: the next control's checks,
        // which run as it takes the focus, already see the chosen row. A
        // write the data set refuses stays pending, told, for the exit.
        KxProtege([this] { m_link->WritePending(); });
    });
}

TKxDBLookupComboBox::~TKxDBLookupComboBox()
{
    // Unbound quietly: the control is not redrawn while its screen is torn down.
    m_link->Detach();
}

void TKxDBLookupComboBox::SetListSource(TKxDataSource* value)
{
    m_listSource = value;
    ReloadList();
}

void TKxDBLookupComboBox::ReloadList()
{
    m_settingText = true;
    clear();
    TKxClientDataSet* list = m_listSource ? m_listSource->DataSet() : nullptr;
    // The list must be open and both field names set, or the combo stays empty; items are added in
    // row order, with the ListField value as text and the KeyField value as item data.
    if (list && list->Active() && !KeyField.isEmpty() && !ListField.isEmpty()) {
        const int key = list->FieldByName(KeyField)->Index();
        const int shown = list->FieldByName(ListField)->Index();
        for (int row = 0; row < list->RecordCount(); ++row)
            addItem(list->ValueAt(row, shown).toString(), list->ValueAt(row, key));
    }
    m_settingText = false;
    // clear() dropped the selection, so it is matched to the field again after every reload.
    DataChange();
}

void TKxDBLookupComboBox::DataChange()
{
    m_settingText = true;
    TKxField* field = m_link->Field();
    int index = -1;
    // A null or unbound field leaves index -1, so no item is shown; otherwise each item's data,
    // passed through the field's Coerce, is compared with the field's value, and the first match
    // wins when keys repeat.
    if (field && !field->IsNull()) {
        for (int i = 0; i < count() && index < 0; ++i)
            if (KxSameValue(field->Coerce(itemData(i)), field->Value()))
                index = i;
    }
    setCurrentIndex(index);
    m_settingText = false;
}

void TKxDBLookupComboBox::LinkClick()
{
    if (Captioned()->RunAction() && m_linkSource) {
        // A list source whose data set is not a TKxDataSet raises EKxError; a list source with no
        // data set at all is skipped quietly.
        TKxDataSet* list = m_listSource ? dynamic_cast<TKxDataSet*>(m_listSource->DataSet()) : nullptr;
        if (m_listSource && m_listSource->DataSet() && !list)
            throw EKxError(QStringLiteral("Conversão de tipo inválida: a lista não é um TKxDataSet."));
        if (list) {
            list->Close();
            list->Open();
            ReloadList();
            TKxField* field = m_link->Field();
            // The list's key is written only while the field's data set is in edit or insert;
            // otherwise the reload just refreshes the items.
            if (field && (field->DataSet()->State() == dsEdit || field->DataSet()->State() == dsInsert))
                field->SetValue(list->KeyValue());
        }
    }
    // Focus returns to the combo whenever no exception was thrown, whether or not the action ran.
    setFocus(Qt::OtherFocusReason);
}

void TKxDBLookupComboBox::BeforeExit()
{
    m_link->WritePending();
}

#include "frasel.h"

#include "kxclientdataset.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace frasel {

constexpr int kSelKeyRole = Qt::UserRole;

} // namespace frasel

using namespace frasel;

TfraSel::TfraSel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setMouseTracking(true);
    layout->addWidget(List);
    connect(List, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ItemChanged(item); });
}

TfraSel::~TfraSel() = default;

void TfraSel::Bind(TKxClientDataSet* dataSet, const QString& captionField, const QString& secondField,
                   const QString& keyField)
{
    m_dataSet = dataSet;
    m_captionField = captionField.trimmed();
    m_secondField = secondField.trimmed();
    m_keyField = keyField.trimmed();
}

void TfraSel::Load()
{
    m_loading = true;
    List->clear();
    try {
        if (m_dataSet && m_dataSet->Active()) {
            TKxField* caption = m_dataSet->FieldByName(m_captionField);
            TKxField* second = m_secondField.isEmpty() ? nullptr : m_dataSet->FieldByName(m_secondField);
            TKxField* key = m_dataSet->FieldByName(m_keyField);
            const TKxBookmark bookmark = m_dataSet->GetBookmark();
            m_dataSet->DisableControls();
            for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) {
                QString text = caption->AsString().trimmed();
                if (second)
                    text += QStringLiteral(" - ") + second->AsString().trimmed();
                auto* item = new QListWidgetItem(text, List);
                item->setData(kSelKeyRole, key->AsString());
                if (m_checkBoxes) {
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(Qt::Unchecked);
                }
            }
            if (m_dataSet->BookmarkValid(bookmark))
                m_dataSet->GotoBookmark(bookmark);
            m_dataSet->EnableControls();
            List->sortItems(Qt::AscendingOrder);
        }
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
    if (List->count() > 0)
        List->setCurrentRow(0);
}

void TfraSel::BindSelection(QStringList* keys)
{
    m_keys = keys;
    m_checkBoxes = true;
    m_loading = true;
    for (int i = 0; i < List->count(); ++i) {
        QListWidgetItem* item = List->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(keys && keys->contains(item->data(kSelKeyRole).toString()) ? Qt::Checked : Qt::Unchecked);
    }
    m_loading = false;
}

void TfraSel::CheckAll(bool checked)
{
    for (int i = 0; i < List->count(); ++i)
        List->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int TfraSel::Count() const
{
    return List->count();
}

QString TfraSel::Chave(int row) const
{
    QListWidgetItem* item = List->item(row);
    return item ? item->data(kSelKeyRole).toString() : QString();
}

bool TfraSel::Marcado(int row) const
{
    QListWidgetItem* item = List->item(row);
    return item && m_checkBoxes && item->checkState() == Qt::Checked;
}

void TfraSel::ItemChanged(QListWidgetItem* item)
{
    if (m_loading || m_syncing || !m_checkBoxes)
        return;
    KxProtege([&] {
        SyncSelection(item);
    });
}

void TfraSel::SyncSelection(QListWidgetItem* item)
{
    if (!m_keys)
        return;
    const QString key = item->data(kSelKeyRole).toString();
    if (item->checkState() != Qt::Checked) {
        m_keys->removeAll(key);
        return;
    }
    if (SelecaoUnica) {
        m_syncing = true;
        for (int i = 0; i < List->count(); ++i)
            if (List->item(i) != item)
                List->item(i)->setCheckState(Qt::Unchecked);
        m_syncing = false;
        m_keys->clear();
    }
    if (!m_keys->contains(key))
        m_keys->append(key);
}

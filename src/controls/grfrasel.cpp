#include "grfrasel.h"

#include "kxclientdataset.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace grfrasel {

constexpr int kGRKeyRole = Qt::UserRole;
constexpr int kGRStateRole = Qt::UserRole + 1;

// The list view: a tick the user makes with the mouse or the space bar is
// marked as the frame's own change while Qt applies it.
class TGRFraSelList final : public QTreeWidget {
public:
    TGRFraSelList(QWidget* parent, bool* selfChange) : QTreeWidget(parent), m_selfChange(selfChange) {}

protected:
    void mousePressEvent(QMouseEvent* event) override { Run([&] { QTreeWidget::mousePressEvent(event); }); }
    void mouseReleaseEvent(QMouseEvent* event) override { Run([&] { QTreeWidget::mouseReleaseEvent(event); }); }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        Run([&] { QTreeWidget::mouseDoubleClickEvent(event); });
    }
    void keyPressEvent(QKeyEvent* event) override { Run([&] { QTreeWidget::keyPressEvent(event); }); }

private:
    template <typename F>
    void Run(F&& f)
    {
        const bool before = *m_selfChange;
        *m_selfChange = true;
        f();
        *m_selfChange = before;
    }
    bool* m_selfChange;
};

} // namespace grfrasel

using namespace grfrasel;

TGRFraSel::TGRFraSel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    List = new TGRFraSelList(this, &m_selfChange);
    List->setObjectName(QStringLiteral("List"));
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setColumnCount(2);
    List->setHeaderLabels({QStringLiteral("Tabela"), QString()});
    layout->addWidget(List);
    connect(List, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0)
            ItemChanged(item);
    });
    connect(List, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        if (!m_loading)
            Dispatch(item, lcSelection);
    });
}

TGRFraSel::~TGRFraSel() = default;

void TGRFraSel::SetupColumns(const QVector<QIcon>& images, int imageIndex, const QString& caption1,
                           const QString& caption2)
{
    m_images = images;
    m_imageIndex = imageIndex;
    m_caption1 = caption1;
    m_caption2 = caption2;
    ApplyColumns();
    const QIcon icon = imageIndex >= 0 && imageIndex < images.size() ? images.at(imageIndex) : QIcon();
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        List->topLevelItem(i)->setIcon(0, icon);
}

void TGRFraSel::Bind(TKxClientDataSet* dataSet, const QString& captionField, const QString& secondField,
                           const QString& keyField)
{
    m_dataSet = dataSet;
    m_captionField = captionField.trimmed();
    m_secondField = secondField.trimmed();
    m_keyField = keyField.trimmed();
    ApplyColumns();
}

void TGRFraSel::SetLegendas(const QHash<QString, QString>& legendas)
{
    m_legendas = legendas;
}

void TGRFraSel::ApplyColumns()
{
    const bool second = !m_secondField.isEmpty();
    List->setColumnCount(second ? 2 : 1);
    List->setHeaderLabels(second ? QStringList{m_caption1, m_caption2} : QStringList{m_caption1});
    List->header()->setStretchLastSection(true);
}

void TGRFraSel::Load()
{
    const int selected = List->currentItem() ? List->indexOfTopLevelItem(List->currentItem()) : -1;
    const bool enabled = List->isEnabled();
    m_loading = true;
    List->setUpdatesEnabled(false);
    List->setEnabled(false);
    List->clear();
    try {
        if (m_dataSet && m_dataSet->Active()) {
            TKxField* caption = m_dataSet->FieldByName(m_captionField);
            TKxField* second = m_secondField.isEmpty() ? nullptr : m_dataSet->FieldByName(m_secondField);
            TKxField* key = m_dataSet->FieldByName(m_keyField);
            const QIcon icon = m_imageIndex >= 0 && m_imageIndex < m_images.size() ? m_images.at(m_imageIndex) : QIcon();
            const TKxBookmark bookmark = m_dataSet->GetBookmark();
            m_dataSet->DisableControls();
            try {
                QList<QTreeWidgetItem*> items;
                for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) {
                    auto* item = new QTreeWidgetItem;
                    item->setText(0, caption->AsString().trimmed());
                    if (second) {
                        const QString codigo = second->AsString().trimmed();
                        item->setText(1, m_legendas.value(codigo, codigo));
                    }
                    item->setData(0, kGRKeyRole, key->AsString());
                    item->setIcon(0, icon);
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(0, Qt::Unchecked);
                    item->setData(0, kGRStateRole, 1);
                    items << item;
                }
                List->addTopLevelItems(items);
                List->sortItems(0, Qt::AscendingOrder);
            } catch (...) {
                if (m_dataSet->BookmarkValid(bookmark))
                    m_dataSet->GotoBookmark(bookmark);
                m_dataSet->EnableControls();
                throw;
            }
            if (m_dataSet->BookmarkValid(bookmark))
                m_dataSet->GotoBookmark(bookmark);
            m_dataSet->EnableControls();
        }
    } catch (...) {
        List->setEnabled(enabled);
        List->setUpdatesEnabled(true);
        m_loading = false;
        throw;
    }
    List->setEnabled(enabled);
    List->setUpdatesEnabled(true);
    // The captions read whole; the last column takes the rest.
    if (List->columnCount() > 1)
        List->resizeColumnToContents(0);
    if (List->topLevelItemCount() > 0) {
        List->setCurrentItem(List->topLevelItem(0));
        if (selected >= 0 && selected < List->topLevelItemCount()) {
            List->setCurrentItem(List->topLevelItem(selected));
            List->scrollToItem(List->topLevelItem(selected));
        }
    }
    m_loading = false;
}

int TGRFraSel::Count() const
{
    return List->topLevelItemCount();
}

QTreeWidgetItem* TGRFraSel::Item(int row) const
{
    return List->topLevelItem(row);
}

int TGRFraSel::Estado(int row) const
{
    QTreeWidgetItem* item = List->topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked ? 2 : 1;
}

QString TGRFraSel::Chave(int row) const
{
    QTreeWidgetItem* item = List->topLevelItem(row);
    return item ? item->data(0, kGRKeyRole).toString() : QString();
}

void TGRFraSel::LocateSelected()
{
    QTreeWidgetItem* item = List->currentItem();
    if (!item || !m_dataSet || !m_dataSet->Active())
        return;
    const QString key = item->data(0, kGRKeyRole).toString();
    TKxField* field = m_dataSet->FieldByName(m_keyField);
    if (!m_dataSet->IsEmpty() && field->AsString().trimmed() == key.trimmed())
        return;
    m_dataSet->Locate(m_keyField, key.trimmed());
}

int TGRFraSel::IndexOfCaption(const QString& text) const
{
    const QString wanted = text.trimmed();
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        if (List->topLevelItem(i)->text(0).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TGRFraSel::ItemChanged(QTreeWidgetItem* item)
{
    const int state = item->checkState(0) == Qt::Checked ? 2 : 1;
    if (item->data(0, kGRStateRole).toInt() == state)
        return;
    item->setData(0, kGRStateRole, state);
    if (!m_loading)
        Dispatch(item, lcState);
}

void TGRFraSel::Dispatch(QTreeWidgetItem* item, TGRListChange change)
{
    KxProtege([&] {
        if (OnListChange)
            OnListChange(this, item, change);
        else
            ListChange(item, change);
    });
}

void TGRFraSel::ListChange(QTreeWidgetItem* item, TGRListChange change)
{
    if (!item || m_inChange)
        return;
    m_inChange = true;
    try {
        if (change == lcState && m_selfChange && !m_loading)
            SyncSelection(item);
        else if (change == lcSelection && Acompanha)
            LocateSelected();
    } catch (...) {
        m_inChange = false;
        throw;
    }
    m_inChange = false;
}

void TGRFraSel::SyncSelection(QTreeWidgetItem* item)
{
    if (!m_keys)
        return;
    const QString key = item->data(0, kGRKeyRole).toString();
    const bool checked = item->checkState(0) == Qt::Checked;
    const int at = m_keys->indexOf(key);
    if (!checked && at >= 0)
        m_keys->removeAt(at);
    else if (checked && at < 0)
        m_keys->append(key);
}

void TGRFraSel::SetEstado(QTreeWidgetItem* item, bool checked)
{
    const bool before = m_selfChange;
    m_selfChange = true;
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    m_selfChange = before;
}

void TGRFraSel::BindSelection(QStringList* keys)
{
    m_keys = keys;
    if (!keys)
        return;
    int found = 0;
    for (int i = 0; i < List->topLevelItemCount() && found < keys->size(); ++i) {
        QTreeWidgetItem* item = List->topLevelItem(i);
        if (keys->contains(item->data(0, kGRKeyRole).toString())) {
            SetEstado(item, true);
            ++found;
        }
    }
}

void TGRFraSel::CheckAll(bool checked)
{
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        SetEstado(List->topLevelItem(i), checked);
}

/*
 * Provides an ordered list with a column of up, down, remove, add and edit buttons. Move reorders
 * top-level items by taking one out and inserting it at its new index. UpdateButtons sets which
 * buttons are enabled from the current item and its position. It runs after every move or removal,
 * on a current-item change, and whenever the model inserts or removes rows. Add and edit get no
 * handler here.
 */
#include "grfralistview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TGRfraListView::TGRfraListView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TGRfraListView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    List = new QTreeWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setRootIsDecorated(false);
    List->setHeaderHidden(true);
    layout->addWidget(List, 1);
    auto* buttons = new QVBoxLayout;
    // Creates a named button in the button column. The object name lets callers and tests find the
    // button.
    const auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    btnUp = button("btnUp", QStringLiteral("▲"));
    btnDown = button("btnDown", QStringLiteral("▼"));
    btnRemovParam = button("btnRemovParam", QStringLiteral("&Remover"));
    btnAdd = button("btnAdd", QStringLiteral("&Adicionar"));
    btnEditParam = button("btnEditParam", QStringLiteral("&Editar"));
    btnEditParam->hide();
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(btnUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(btnDown, &QPushButton::clicked, this, [this] { Move(1); });
    connect(btnRemovParam, &QPushButton::clicked, this, [this] {
        // Deleting the item takes it out of the tree. A null current item makes this a no-op.
        delete List->currentItem();
        UpdateButtons();
    });
    connect(List, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    connect(List->model(), &QAbstractItemModel::rowsInserted, this, [this] { UpdateButtons(); });
    connect(List->model(), &QAbstractItemModel::rowsRemoved, this, [this] { UpdateButtons(); });
    UpdateButtons();
}

void TGRfraListView::Move(int delta)
{
    QTreeWidgetItem* item = List->currentItem();
    if (!item)
        return;
    const int index = List->indexOfTopLevelItem(item);
    // The target is clamped to the list. Moving the first row up gives target 0 equal to index 0,
    // so nothing is taken or inserted.
    const int target = qBound(0, index + delta, List->topLevelItemCount() - 1);
    if (target != index) {
        // Caption, sub-items, data, images and states travel with the item.
        List->takeTopLevelItem(index);
        List->insertTopLevelItem(target, item);
    }
    // The item is made current again and scrolled into view.
    List->setCurrentItem(item);
    List->scrollToItem(item);
    UpdateButtons();
}

void TGRfraListView::UpdateButtons()
{
    QTreeWidgetItem* item = List->currentItem();
    const int count = List->topLevelItemCount();
    const int index = item ? List->indexOfTopLevelItem(item) : -1;
    btnRemovParam->setEnabled(item != nullptr);
    btnEditParam->setEnabled(item != nullptr);
    // Up needs at least two rows and a current row below the first. Down needs a current row above
    // the last.
    btnUp->setEnabled(item && count >= 2 && index > 0);
    btnDown->setEnabled(item && count >= 2 && index < count - 1);
}

/*
 * Shows a category's object tree as an editable QTreeWidget and lets database-column nodes be
 * dropped into it. SetCategorie chains into the category's OnChange handler so that activation
 * rebuilds the tree, and the destructor puts the previous handler back. Each item carries the
 * TGRObjectTree node it mirrors. A dropped field links its TGRNodeInfo both ways, to the object
 * node and to the database item it came from, and joins the category's info and column lists.
 * m_building keeps the frame's own item changes during rebuilds, drops and renames from being
 * taken for user renames.
 */
#include "grfracattree.h"

#include "grcategorie.h"
#include "grfradbtree.h"
#include "grmetacolumninfo.h"
#include "grnodeinfo.h"
#include "grobjecttree.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QVBoxLayout>

namespace {

// The category tree as a drop target: the frame decides.
class TGRCatTreeView final : public QTreeWidget {
public:
    TGRCatTreeView(TGRFraTreeCat* frame, QWidget* parent)
        : QTreeWidget(parent)
        , m_frame(frame)
    {
        setHeaderHidden(true);
        setAcceptDrops(true);
        // DropOnly: this tree receives items but its own items can't be dragged out.
        setDragDropMode(QAbstractItemView::DropOnly);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Entry only needs a tree as source and a frame that takes drops; the per-item check waits
        // for dragMoveEvent, since the cursor may not be over an item yet.
        if (qobject_cast<QTreeWidget*>(event->source()) && m_frame->DropTarget)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        // Checked on every move against the item under the cursor, so empty space (where itemAt
        // returns null) and unsuitable selections show refusal.
        if (m_frame->CanDrop(itemAt(event->position().toPoint()), qobject_cast<QTreeWidget*>(event->source())))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent* event) override
    {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        auto* source = qobject_cast<QTreeWidget*>(event->source());
        // Checked again with the item at the exact drop point before anything is changed.
        if (!m_frame->CanDrop(target, source)) {
            event->ignore();
            return;
        }
        m_frame->DropNodes(target, source);
        // Reported as a copy so the source tree keeps its items; the new items here only point at
        // the same infos.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

private:
    TGRFraTreeCat* m_frame;
};

} // namespace

TGRFraTreeCat::TGRFraTreeCat(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Tree = new TGRCatTreeView(this, this);
    Tree->setObjectName(QStringLiteral("Tree"));
    // Only the edit key or a click on an already selected item starts editing; AddNodes and
    // DropNodes make every item but the top-level ones editable.
    Tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    layout->addWidget(Tree);
    // User edits come back through itemChanged; m_building filters out changes the frame makes
    // itself, and top-level items are never renamed.
    connect(Tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (!m_building && item->parent())
            RenameNode(item, item->text(0));
    });
}

TGRFraTreeCat::~TGRFraTreeCat()
{
    // Puts the category's old handler back so the category no longer calls into this destroyed
    // frame.
    Unchain();
}

void TGRFraTreeCat::Unchain()
{
    // Gives back the handler saved in SetCategorie, which may be empty.
    if (m_categorie)
        m_categorie->OnChange = m_previous;
    m_categorie = nullptr;
    m_previous = nullptr;
}

void TGRFraTreeCat::SetCategorie(TGRCategorie* categorie)
{
    Unchain();
    m_categorie = categorie;
    if (categorie) {
        m_previous = categorie->OnChange;
        // The handler already in place runs first, then this frame reacts; Unchain undoes this
        // chain.
        categorie->OnChange = [this](TGRCategorie* c) {
            if (m_previous)
                m_previous(c);
            CategorieChanged(c);
        };
    }
    Rebuild();
}

void TGRFraTreeCat::CategorieChanged(TGRCategorie* categorie)
{
    // A null or inactive category shows an empty tree.
    if (categorie && categorie->Active())
        Rebuild();
    else
        Tree->clear();
}

// Builds the item for node and its subtree, then decides whether to keep it; a pruned child has
// already deleted itself, so the recursion ignores the result.
bool TGRFraTreeCat::AddNodes(QTreeWidgetItem* parent, TGRObjectTree* node)
{
    auto* item = parent ? new QTreeWidgetItem(parent, QStringList(node->Caption()))
                        : new QTreeWidgetItem(QStringList(node->Caption()));
    if (!parent)
        Tree->addTopLevelItem(item);
    SetObjectTreeOf(item, node);
    if (parent)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    const int count = node->ChildCount();
    for (int i = 0; i < count; ++i) {
        if (TGRObjectTree* child = node->GetChild(i))
            AddNodes(item, child);
    }
    bool keep = true;
    // A group whose children were all pruned goes too, so with NumericOnly a branch of text fields
    // vanishes up to the first ancestor that keeps another child.
    if (count > 0 && item->childCount() == 0)
        keep = false;
    else if (count == 0 && NumericOnly) {
        TGRMetaColumnInfo* column = NodeColumnOf(item);
        const int kind = column ? column->ColumnKind() : ckOther;
        keep = kind == ckInteger || kind == ckDecimal;
    }
    if (!keep)
        delete item;
    return keep;
}

void TGRFraTreeCat::Rebuild()
{
    // Creating items and setting flags emit itemChanged, which without this flag would run
    // RenameNode during the build.
    m_building = true;
    Tree->clear();
    // The category's root object is not shown; its children become the top-level items.
    TGRObjectTree* top = m_categorie && m_categorie->Active() ? m_categorie->Tree() : nullptr;
    for (int i = 0; top && i < top->ChildCount(); ++i) {
        if (TGRObjectTree* child = top->GetChild(i))
            AddNodes(nullptr, child);
    }
    Tree->expandAll();
    m_building = false;
}

bool TGRFraTreeCat::CanDrop(QTreeWidgetItem* target, QTreeWidget* source) const
{
    if (!DropTarget || !target || !source || !m_categorie)
        return false;
    const QList<QTreeWidgetItem*> selected = source->selectedItems();
    if (selected.isEmpty())
        return false;
    // One unsuitable selected item refuses the whole drop.
    for (QTreeWidgetItem* item : selected) {
        // A table root, or a node with columns (or their placeholder) below it.
        if (item == source->topLevelItem(0) || item->childCount() > 0 || !NodeColumnOf(item))
            return false;
    }
    return true;
}

void TGRFraTreeCat::DropNodes(QTreeWidgetItem* target, QTreeWidget* source)
{
    // Checked again because DropNodes is public and may be called without a drag.
    if (!CanDrop(target, source))
        return;
    m_building = true;
    for (QTreeWidgetItem* src : source->selectedItems()) {
        TGRNodeInfo* info = NodeInfoOf(src);
        if (!info || !info->Column())
            continue;
        // A source node already linked in this tree (same info, or an info whose DBNode is this
        // source item) is reused where it stands, not moved under target.
        const int index = IndexOfLinkedNode(Tree, src);
        QTreeWidgetItem* item = index >= 0 ? AllNodes(Tree).at(index) : nullptr;
        TGRObjectTree* object = ObjectTreeOf(item);
        if (!item) {
            // A new field needs the target's object node as parent; a target without one skips
            // this source item.
            TGRObjectTree* parentObject = ObjectTreeOf(target);
            if (!parentObject)
                continue;
            object = parentObject->AddChild();
            item = new QTreeWidgetItem(target, QStringList(src->text(0)));
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            SetObjectTreeOf(item, object);
        }
        // Links both ways: the object node to the info, and the info to the object node and to the
        // database item, whose text becomes caption and description.
        object->SetNodeInfo(info);
        info->TreeNode = object;
        info->DBNode = src;
        info->Description = src->text(0);
        item->setText(0, src->text(0));
        object->SetCaption(src->text(0));
        // AddUnique keeps a reused node from listing its info or column twice.
        m_categorie->NodeInfos()->AddUnique(info);
        m_categorie->Columns()->AddUnique(info->Column());
        UpdatePaths(item);
    }
    target->setExpanded(true);
    m_building = false;
}

void TGRFraTreeCat::UpdatePaths(QTreeWidgetItem* item)
{
    TGRNodeInfo* info = NodeInfoOf(item);
    if (!info)
        return;
    // DBNode is the database-tree item the field was dropped from; without it Relations is cleared
    // but SourceTree keeps its old value.
    auto* db = static_cast<QTreeWidgetItem*>(info->DBNode);
    info->Relations = db ? JoinPathOf(db) : QString();
    if (db)
        info->SourceTree = ColumnPathOf(db);
}

void TGRFraTreeCat::UpdateAllPaths()
{
    for (QTreeWidgetItem* item : AllNodes(Tree))
        UpdatePaths(item);
}

void TGRFraTreeCat::RenameNode(QTreeWidgetItem* item, const QString& text)
{
    if (!item || !item->parent())
        return;
    // Keeps the setText below from firing itemChanged and re-entering this method.
    m_building = true;
    item->setText(0, text);
    if (TGRObjectTree* object = ObjectTreeOf(item))
        object->SetCaption(text);
    if (TGRNodeInfo* info = NodeInfoOf(item))
        info->Description = text;
    m_building = false;
}

void TGRFraTreeCat::DeleteNode(QTreeWidgetItem* item)
{
    if (!item || !item->parent())
        return;
    TGRObjectTree* object = ObjectTreeOf(item);
    // The node's fields leave the category's lists with it.
    QList<QTreeWidgetItem*> below;
    // Iterative walk over the item and every descendant.
    QList<QTreeWidgetItem*> stack{item};
    while (!stack.isEmpty()) {
        QTreeWidgetItem* node = stack.takeLast();
        below.append(node);
        for (int i = 0; i < node->childCount(); ++i)
            stack.append(node->child(i));
    }
    for (QTreeWidgetItem* node : below) {
        if (TGRNodeInfo* info = NodeInfoOf(node)) {
            if (m_categorie) {
                m_categorie->NodeInfos()->Remove(info);
                if (info->Column())
                    m_categorie->Columns()->Remove(info->Column());
            }
            // The info itself is not freed here; it only loses its link to the object tree.
            info->TreeNode = nullptr;
        }
        // The object-tree node must not free the info when it goes.
        if (TGRObjectTree* o = ObjectTreeOf(node))
            o->SetNodeInfo(nullptr);
    }
    // Qt deletes the child items with the item; the object-tree node follows once no node below
    // holds an info.
    delete item;
    delete object;
}

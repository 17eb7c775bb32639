/*
 * Lists a table's columns as a lazily expanded tree with check boxes. It follows foreign keys to
 * the referenced tables and, from tables with a primary key, back to the tables that reference
 * them. Each item stores raw pointers to its TGRNodeInfo or TGRObjectTree node in item data roles;
 * the free functions read those, build column and join paths and search trees, including the
 * category frame's. The frame owns the infos and columns it creates through two child lists hung
 * on m_owner. Expansion replaces a placeholder child with columns loaded on demand, and Clear,
 * FreeItemInfos and ExtractChecked release or hand over that ownership.
 */
#include "grfradbtree.h"

#include "checktreeview.h"
#include "dcrelation.h"
#include "dctable.h"
#include "grmetacolumninfo.h"
#include "grmetadata.h"
#include "grnodeinfo.h"
#include "grobjecttree.h"
#include "grquerysql.h"
#include "kxexception.h"

#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

// Item data roles holding raw pointers as quintptr: the info on database-tree items, the
// object-tree node on category-tree items.
constexpr int kInfoRole = Qt::UserRole + 70;
constexpr int kObjectRole = Qt::UserRole + 71;
// Expansion stops here: a node at this level or deeper opens nothing.
constexpr int kMaxLevel = 10;

QString SideOf(const QString& table, const QString& column)
{
    return table + QLatin1Char('.') + column;
}

// Pre-order, a node before its children, so AllNodes indices stay valid while the tree is
// unchanged.
void CollectNodes(QTreeWidgetItem* item, QList<QTreeWidgetItem*>& out)
{
    out.append(item);
    for (int i = 0; i < item->childCount(); ++i)
        CollectNodes(item->child(i), out);
}

} // namespace

// Counts ancestors, so top-level items are level 0.
int NodeLevel(const QTreeWidgetItem* item)
{
    int level = 0;
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

TGRNodeInfo* NodeInfoOf(const QTreeWidgetItem* item)
{
    if (!item)
        return nullptr;
    // Database-tree items carry their info directly; category-tree items reach it through their
    // object node.
    if (auto* info = reinterpret_cast<TGRNodeInfo*>(item->data(0, kInfoRole).value<quintptr>()))
        return info;
    if (TGRObjectTree* node = ObjectTreeOf(item))
        return static_cast<TGRNodeInfo*>(node->NodeInfo());
    return nullptr;
}

TGRObjectTree* ObjectTreeOf(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<TGRObjectTree*>(item->data(0, kObjectRole).value<quintptr>()) : nullptr;
}

TGRMetaColumnInfo* NodeColumnOf(const QTreeWidgetItem* item)
{
    TGRNodeInfo* info = NodeInfoOf(item);
    return info ? info->Column() : nullptr;
}

void SetNodeInfoOf(QTreeWidgetItem* item, TGRNodeInfo* info)
{
    item->setData(0, kInfoRole, QVariant::fromValue(reinterpret_cast<quintptr>(info)));
}

void SetObjectTreeOf(QTreeWidgetItem* item, TGRObjectTree* node)
{
    item->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
}

QString ColumnPathOf(const QTreeWidgetItem* item)
{
    QString path;
    // Stops before the top-level item; each node with a column puts 'table.column||' in front, so
    // the path reads top down. Example: Orders > CUSTOMER_ID (Orders.CUSTOMER_ID) > NAME
    // (Customers.NAME) gives 'Orders.CUSTOMER_ID||Customers.NAME||'.
    for (const QTreeWidgetItem* node = item; node && node->parent(); node = node->parent()) {
        if (TGRMetaColumnInfo* column = NodeColumnOf(node))
            path.prepend(SideOf(column->TableName(), column->ColumnName()) + QStringLiteral("||"));
    }
    return path;
}

QString JoinPathOf(const QTreeWidgetItem* item)
{
    QString path;
    // Walks from the item itself up to the root, so joins come innermost first, each led by '||',
    // and only foreign-key nodes add one. Example: a non-reverse node Orders.CUSTOMER_ID
    // referencing Customers.ID adds '||Customers.ID=Orders.CUSTOMER_ID'.
    for (const QTreeWidgetItem* node = item; node; node = node->parent()) {
        TGRNodeInfo* info = NodeInfoOf(node);
        TGRMetaColumnInfo* column = info ? info->Column() : nullptr;
        TDCRelation* fk = column ? column->ForeignKey() : nullptr;
        if (!fk || !column->IsFK())
            continue;
        const QString referencing = SideOf(fk->Master_Table, fk->Master_Column);
        const QString referenced = SideOf(fk->Referenced_Table, fk->Referenced_Column);
        // The joined table on the left: the referenced one below a foreign
        // key, the referencing one below a reverse node.
        path += QStringLiteral("||") + (info->Reverse ? referencing + QLatin1Char('=') + referenced
                                                      : referenced + QLatin1Char('=') + referencing);
    }
    return path;
}

// Follows a relation path down from item, one step per level, and returns the node of the last
// step, or null when a step is malformed or unmatched.
QTreeWidgetItem* FindNodeByPath(QTreeWidgetItem* item, const QString& path)
{
    QString rest = path;
    QTreeWidgetItem* node = item;
    while (node) {
        QString step;
        // Each round gets its step from NextRelationStep; the search ends with a match once rest
        // is empty.
        TGRQuerySQL::NextRelationStep(rest, step);
        // Split at the first dot: 'Customers.NAME' gives table 'Customers' and column 'NAME'; a
        // step with no dot or an empty side fails.
        const int dot = step.indexOf(QLatin1Char('.'));
        const QString table = dot < 0 ? step : step.left(dot);
        const QString column = dot < 0 ? QString() : step.mid(dot + 1);
        if (table.isEmpty() || column.isEmpty())
            return nullptr;
        if (!node->isExpanded()) {
            // The database tree reads the children as the node opens.
            QTreeWidget* tree = node->treeWidget();
            // The tree's parent widget is the database frame when the tree sits in its layout;
            // children are loaded before the search, and the Loaded flag keeps the itemExpanded
            // signal that setExpanded raises from loading them twice.
            if (auto* frame = tree ? qobject_cast<TGRFraDBTree*>(tree->parentWidget()) : nullptr)
                frame->ExpandNode(node);
            node->setExpanded(true);
        }
        QTreeWidgetItem* found = nullptr;
        // Names compare ignoring case; the first matching child wins.
        for (int i = 0; i < node->childCount() && !found; ++i) {
            TGRMetaColumnInfo* info = NodeColumnOf(node->child(i));
            if (info && info->TableName().compare(table, Qt::CaseInsensitive) == 0 &&
                info->ColumnName().compare(column, Qt::CaseInsensitive) == 0)
                found = node->child(i);
        }
        if (!found || rest.isEmpty())
            return found;
        node = found;
    }
    return nullptr;
}

QList<QTreeWidgetItem*> AllNodes(QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> out;
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        CollectNodes(tree->topLevelItem(i), out);
    return out;
}

// Index into AllNodes(tree) of the last node sharing dbNode's info or linked to dbNode through
// DBNode; -1 if there is none or dbNode has no info. Callers must index the same AllNodes order
// with the tree unchanged in between.
int IndexOfLinkedNode(QTreeWidget* tree, const QTreeWidgetItem* dbNode)
{
    TGRNodeInfo* info = NodeInfoOf(dbNode);
    const QList<QTreeWidgetItem*> nodes = AllNodes(tree);
    for (int i = nodes.size() - 1; info && i >= 0; --i) {
        TGRNodeInfo* other = NodeInfoOf(nodes.at(i));
        if (other == info || (other && other->DBNode == dbNode))
            return i;
    }
    return -1;
}

// Last node in AllNodes order whose column matches by table and column name ignoring case; -1 if
// none.
int IndexOfColumnNode(QTreeWidget* tree, const QString& table, const QString& column)
{
    const QList<QTreeWidgetItem*> nodes = AllNodes(tree);
    for (int i = nodes.size() - 1; i >= 0; --i) {
        TGRMetaColumnInfo* info = NodeColumnOf(nodes.at(i));
        if (info && info->TableName().compare(table, Qt::CaseInsensitive) == 0 &&
            info->ColumnName().compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Copies source's children, not source itself, under target; the copies share the originals' info
// and object pointers, so nothing is allocated and the copies own nothing.
void CopyNodes(const QTreeWidgetItem* source, QTreeWidgetItem* target)
{
    for (int i = 0; i < source->childCount(); ++i) {
        const QTreeWidgetItem* child = source->child(i);
        auto* copy = new QTreeWidgetItem(target, QStringList(child->text(0)));
        copy->setData(0, kInfoRole, child->data(0, kInfoRole));
        copy->setData(0, kObjectRole, child->data(0, kObjectRole));
        copy->setIcon(0, child->icon(0));
        TCheckTreeView::SetState(copy, TCheckTreeView::State(child));
        CopyNodes(child, copy);
    }
}

// Deletes each object a slot points to and clears the slot; null slots and empty slots are
// skipped, so a second call deletes nothing.
void FreeObjects(std::initializer_list<TGRObject**> objects)
{
    for (TGRObject** slot : objects) {
        if (slot && *slot) {
            delete *slot;
            *slot = nullptr;
        }
    }
}

// Both lists hang on m_owner, which the destructor deletes last.
TGRFraDBTree::TGRFraDBTree(QWidget* parent)
    : QWidget(parent)
    , m_owner(new TGRObject())
    , m_infos(new TGRObjectChildList(m_owner))
    , m_columns(new TGRObjectChildList(m_owner))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Tree = new TCheckTreeView(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Tree->setDragEnabled(true);
    Tree->setDragDropMode(QAbstractItemView::DragOnly);
    layout->addWidget(Tree);
    connect(Tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // ExpandNode returns false for nodes at kMaxLevel or deeper, and these are collapsed again
        // at once.
        if (!ExpandNode(item))
            Tree->collapseItem(item);
    });
}

TGRFraDBTree::~TGRFraDBTree()
{
    // Clear goes first so the items pointing at the infos disappear before the lists; the lists go
    // before the m_owner they hang on.
    Clear();
    delete m_infos;
    delete m_columns;
    delete m_owner;
}

TGRMetaData* TGRFraDBTree::MetaData() const
{
    // Meta, when set, overrides the report's metadata.
    return Meta ? Meta : GetReportMetaData();
}

void TGRFraDBTree::Clear()
{
    // The tree first: its nodes point at the infos freed below.
    Tree->clear();
    // Infos without a column belong to the list alone; the others go with
    // their column (or stay with whoever else holds them).
    const QList<TGRObjectChild*> infos = m_infos->Items();
    // Every info leaves the list before any of them is deleted.
    m_infos->RemoveAll();
    for (TGRObjectChild* child : infos) {
        auto* info = static_cast<TGRNodeInfo*>(child);
        // Its tree item is already gone.
        info->DBNode = nullptr;
        if (!info->Column() && child->HolderCount() == 0)
            delete info;
    }
    m_columns->ReleaseAll();
}

TGRNodeInfo* TGRFraDBTree::AddNode(QTreeWidgetItem* parent, const QString& caption, TGRMetaColumnInfo* column)
{
    auto* item = parent ? new QTreeWidgetItem(parent, QStringList(caption)) : new QTreeWidgetItem(QStringList(caption));
    if (!parent)
        Tree->addTopLevelItem(item);
    auto* info = new TGRNodeInfo();
    if (column)
        info->SetColumn(column);
    // DBNode links the info to its item; the item links back through kInfoRole.
    info->DBNode = item;
    m_infos->Add(info);
    SetNodeInfoOf(item, info);
    // With CheckAll the node gets csUnchecked, else csNone, matching what SetAllStates gave the
    // existing nodes.
    TCheckTreeView::SetState(item, CheckAll ? csUnchecked : csNone);
    return info;
}

QTreeWidgetItem* TGRFraDBTree::AddTable(const QString& table, const QString& caption, const QString& caption2)
{
    // The root's caption is 'caption (caption2)'; it has no column and is loaded at once, not on
    // expansion.
    TGRNodeInfo* info = AddNode(nullptr, caption + QStringLiteral(" (") + caption2 + QLatin1Char(')'), nullptr);
    info->Loaded = true;
    auto* root = static_cast<QTreeWidgetItem*>(info->DBNode);
    LoadTableColumns(root, table, FollowRelations);
    return root;
}

bool TGRFraDBTree::LoadTableColumns(QTreeWidgetItem* parent, const QString& table, bool follow)
{
    // Columns are read into a temporary list on the stack and taken out of it before it goes;
    // m_columns keeps them from then on.
    TGRObject holder;
    TGRObjectChildList read(&holder);
    if (!MetaData()->LoadTableColumns(&read, table))
        return false;
    const QList<TGRObjectChild*> columns = read.Items();
    read.RemoveAll();
    // Depth of the nodes about to be added: one below parent, or 0 for top-level nodes.
    const int level = parent ? NodeLevel(parent) + 1 : 0;
    bool hasPK = false;
    for (TGRObjectChild* child : columns) {
        auto* column = static_cast<TGRMetaColumnInfo*>(child);
        m_columns->Add(column);
        TGRNodeInfo* info = AddNode(parent, column->Description(), column);
        // A followed foreign key gets a placeholder child so the tree shows an expander, and
        // ExpandNode loads the referenced table later. Without follow, for a non-key column or
        // from level 10 on (level > 9, matching kMaxLevel), the node counts as loaded and has no
        // children.
        if (!follow || !column->IsFK() || !column->ForeignKey() || level > 9) {
            info->Loaded = true;
        } else {
            new QTreeWidgetItem(static_cast<QTreeWidgetItem*>(info->DBNode), QStringList(QString::fromLatin1(kGRCarregando)));
            info->Loaded = false;
        }
        hasPK = hasPK || column->IsPK();
    }
    // Reverse nodes are added only for a table with a primary key.
    if (!follow || !hasPK)
        return true;
    TDCTable* dcTable = MetaData()->GetTable(table);
    TDCRelationList* dependents = dcTable ? dcTable->GetDependentRelations() : nullptr;
    for (int i = 0; dependents && i < dependents->Count(); ++i) {
        TDCRelation* relation = dependents->Item(i);
        // A comma in the master column means a relation over several columns, which is skipped.
        if (!relation || relation->Master_Column.contains(QLatin1Char(',')))
            continue;
        // A column of the referencing table, owned by this frame like the rest.
        TGRMetaColumnInfo* found = MetaData()->FindColumn(relation->Master_Table, relation->Master_Column);
        if (!found)
            continue;
        m_columns->Add(found);
        // Reverse nodes are captioned with the referencing table, as in 'Orders.Customer', and
        // always start unloaded with a placeholder whatever the level; ExpandNode enforces the
        // depth limit for them.
        TGRNodeInfo* info =
            AddNode(parent, relation->Master_Table.trimmed() + QLatin1Char('.') + found->Description(), found);
        info->Reverse = true;
        info->Loaded = false;
        new QTreeWidgetItem(static_cast<QTreeWidgetItem*>(info->DBNode), QStringList(QString::fromLatin1(kGRCarregando)));
    }
    // False only when the metadata could not read the table's columns.
    return true;
}

bool TGRFraDBTree::ExpandNode(QTreeWidgetItem* item)
{
    if (!item || NodeLevel(item) >= kMaxLevel)
        return false;
    TGRNodeInfo* info = NodeInfoOf(item);
    // Items without an info, and nodes already loaded, expand as they are.
    if (!info || info->Loaded)
        return true;
    // Marked before loading, so a repeated expansion does not load twice; a failed load is not
    // retried.
    info->Loaded = true;
    TGRMetaColumnInfo* column = info->Column();
    TDCRelation* fk = column ? column->ForeignKey() : nullptr;
    if (!fk || !column->IsFK())
        return true;
    // The placeholder goes once the real children are in.
    QList<QTreeWidgetItem*> placeholders;
    // Placeholders are the children with no info, collected before loading because every real
    // child gets an info.
    for (int i = 0; i < item->childCount(); ++i) {
        if (!NodeInfoOf(item->child(i)))
            placeholders.append(item->child(i));
    }
    // A reverse node opens its own column's table, the referencing one; a foreign key opens the
    // referenced table.
    LoadTableColumns(item, info->Reverse ? column->TableName() : fk->Referenced_Table.trimmed(), FollowRelations);
    qDeleteAll(placeholders);
    return true;
}

void TGRFraDBTree::FreeItemInfos(QTreeWidgetItem* item)
{
    // Children first, so the subtree is freed bottom up.
    for (int i = 0; i < item->childCount(); ++i)
        FreeItemInfos(item->child(i));
    TGRNodeInfo* info = NodeInfoOf(item);
    if (!info)
        return;
    // The item loses its pointer before the info may be freed.
    SetNodeInfoOf(item, nullptr);
    m_infos->Remove(info);
    info->DBNode = nullptr;
    // A column node's info is not deleted here; only its column is, and only once no holder is
    // left.
    if (TGRMetaColumnInfo* column = info->Column()) {
        m_columns->Remove(column);
        // Someone else (a category) may still hold it.
        if (column->HolderCount() == 0)
            delete column;
    } else if (info->HolderCount() == 0) {
        delete info;
    }
}

void TGRFraDBTree::DeleteNode(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // Only nodes with an info or the placeholder may be deleted; anything else raises EKxError.
    if (!NodeInfoOf(item) && item->text(0) != QLatin1String(kGRCarregando))
        throw EKxError(QStringLiteral("Objeto não reconhecido."));
    FreeItemInfos(item);
    delete item;
}

void TGRFraDBTree::SetAllStates(bool checked)
{
    // Kept so that nodes AddNode adds later get the same state.
    CheckAll = checked;
    for (QTreeWidgetItem* item : AllNodes(Tree))
        TCheckTreeView::SetState(item, checked ? csUnchecked : csNone);
}

void TGRFraDBTree::MarkColumns(TGRObjectChildList* columns)
{
    for (QTreeWidgetItem* item : AllNodes(Tree)) {
        TGRMetaColumnInfo* column = NodeColumnOf(item);
        // Names compare ignoring case; the first match marks the node csSpecial and ends the inner
        // loop. Nodes without a column, or a null list, keep their states.
        for (int i = 0; column && columns && i < columns->Count(); ++i) {
            TGRMetaColumnInfo* other = ColumnInfoAt(columns, i);
            if (other && other->TableName().compare(column->TableName(), Qt::CaseInsensitive) == 0 &&
                other->ColumnName().compare(column->ColumnName(), Qt::CaseInsensitive) == 0) {
                TCheckTreeView::SetState(item, csSpecial);
                break;
            }
        }
    }
}

void TGRFraDBTree::ExtractChecked(TGRObjectChildList* list)
{
    for (QTreeWidgetItem* item : AllNodes(Tree)) {
        if (TCheckTreeView::State(item) != csChecked)
            continue;
        TGRNodeInfo* info = NodeInfoOf(item);
        TGRMetaColumnInfo* column = info ? info->Column() : nullptr;
        if (!column)
            continue;
        // The column moves to list: the info drops it and m_columns forgets it, so neither
        // FreeItemInfos nor Clear frees it. The info, now without a column, is freed by Clear if
        // nothing else holds it.
        info->SetColumn(nullptr);
        list->Add(column);
        m_columns->Remove(column);
    }
}

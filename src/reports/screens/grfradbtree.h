#pragma once

#include <QString>
#include <QWidget>
#include <initializer_list>

class QTreeWidget;
class QTreeWidgetItem;
class TCheckTreeView;
class TGRMetaColumnInfo;
class TGRMetaData;
class TGRNodeInfo;
class TGRObject;
class TGRObjectChildList;
class TGRObjectTree;

// The database seen from a category's master table: each table's columns
// below it, a foreign key opening the columns of the table it points at, and
// a table that points at this one opening below a node of its own ("reverse").
// Columns are read only when their node is first expanded, behind the
// placeholder "Carregando...", down to ten levels. Every node carries a
// TGRNodeInfo; the frame owns the infos and the column infos it read.
class TGRFraDBTree final : public QWidget {
    Q_OBJECT
public:
    explicit TGRFraDBTree(QWidget* parent = nullptr);
    ~TGRFraDBTree() override;

    TCheckTreeView* Tree = nullptr;
    // Nil: the program's report meta data.
    TGRMetaData* Meta = nullptr;
    bool CheckAll = false;
    bool FollowRelations = true;
    QString MasterTable;

    TGRObjectChildList* NodeInfos() const { return m_infos; }
    TGRObjectChildList* Columns() const { return m_columns; }

    // A root captioned "caption (caption2)" with the table's columns below it.
    QTreeWidgetItem* AddTable(const QString& table, const QString& caption, const QString& caption2);
    // Every node unchecked (true) or without mark.
    void SetAllStates(bool checked);
    // The nodes of these columns take the special state (already chosen).
    void MarkColumns(TGRObjectChildList* columns);
    // Hands the column infos of the checked nodes over to the list.
    void ExtractChecked(TGRObjectChildList* list);
    // Empties the tree, the node infos and the column infos.
    void Clear();

    // Adds the table's columns under the parent (nil: as roots); false when
    // the meta data has no column for it.
    bool LoadTableColumns(QTreeWidgetItem* parent, const QString& table, bool follow);
    // Loads a node's children on its first expansion; false when refused (level 10 or deeper).
    bool ExpandNode(QTreeWidgetItem* item);
    // Removes the node and frees what it carries ("Objeto não reconhecido." without a node info).
    void DeleteNode(QTreeWidgetItem* item);

private:
    TGRMetaData* MetaData() const;
    TGRNodeInfo* AddNode(QTreeWidgetItem* parent, const QString& caption, TGRMetaColumnInfo* column);
    void FreeItemInfos(QTreeWidgetItem* item);

    TGRObject* m_owner;
    TGRObjectChildList* m_infos;
    TGRObjectChildList* m_columns;
};

// The placeholder child of a node whose children are not read yet.
inline constexpr const char* kGRCarregando = "Carregando...";

// A node's level: 0 for a root.
int NodeLevel(const QTreeWidgetItem* item);
// Node info of a database-tree node, or of the object-tree node behind a
// category-tree node; nil for neither.
TGRNodeInfo* NodeInfoOf(const QTreeWidgetItem* item);
// The category's object-tree node a category-tree node stands for; nil when none.
TGRObjectTree* ObjectTreeOf(const QTreeWidgetItem* item);
TGRMetaColumnInfo* NodeColumnOf(const QTreeWidgetItem* item);
void SetNodeInfoOf(QTreeWidgetItem* item, TGRNodeInfo* info);
void SetObjectTreeOf(QTreeWidgetItem* item, TGRObjectTree* node);

// "TABELA.COLUNA||" for the node and each ancestor below the table root,
// from the master table's column down to the field.
QString ColumnPathOf(const QTreeWidgetItem* item);
// "||" + step for the node and each ancestor over a foreign key, from the
// field up to the master table; a step names the joined table first.
QString JoinPathOf(const QTreeWidgetItem* item);
// The node reached from the node's children by the column path; nil when a
// step matches no child.
QTreeWidgetItem* FindNodeByPath(QTreeWidgetItem* item, const QString& path);
// Index (in the tree's pre-order) of the last node linked to the database
// node, or of the last node of that column; -1 when none.
int IndexOfLinkedNode(QTreeWidget* tree, const QTreeWidgetItem* dbNode);
int IndexOfColumnNode(QTreeWidget* tree, const QString& table, const QString& column);
// Every node of the tree, parents before children.
QList<QTreeWidgetItem*> AllNodes(QTreeWidget* tree);
// Copies the source's children (text, data, icon and state) under the target.
void CopyNodes(const QTreeWidgetItem* source, QTreeWidgetItem* target);
// Frees each object and empties its slot.
void FreeObjects(std::initializer_list<TGRObject**> objects);

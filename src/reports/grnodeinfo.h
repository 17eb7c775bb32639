#pragma once

#include "grobjectchild.h"

#include <QString>

class TGRMetaColumnInfo;
class TGRObjectTree;

// Binds a node of a category tree to its column reference, with the relation
// path from the node's table to the category's master table
// ("||TABELA.COLUNA=PAI.COLUNA||...").
class TGRNodeInfo final : public TGRObjectChild {
public:
    explicit TGRNodeInfo(TGRObject* boss = nullptr);
    ~TGRNodeInfo() override;

    TGRMetaColumnInfo* Column() const { return m_column; }
    // Keeps the link two-way: the old partner lets go, the new one links back.
    void SetColumn(TGRMetaColumnInfo* column);

    TGRObjectTree* TreeNode = nullptr;
    // The database-tree node the field was taken from (a QTreeWidgetItem of
    // the category screens; nil when none is shown).
    void* DBNode = nullptr;
    bool Loaded = false;
    QString Relations;
    QString SourceTree;
    bool Reverse = false;
    // Empty: the column's own description.
    QString Description;

private:
    friend class TGRMetaColumnInfo;
    TGRMetaColumnInfo* m_column = nullptr;
};

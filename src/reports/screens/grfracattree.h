#pragma once

#include <QTreeWidget>
#include <QWidget>
#include <functional>

class TGRCategorie;

// The fields of a category as a tree, rebuilt whenever the category is
// activated. The category wizard drops database columns on it; the formula
// editor shows only its numeric fields, and nothing is dropped there.
class TGRFraTreeCat final : public QWidget {
    Q_OBJECT
public:
    explicit TGRFraTreeCat(QWidget* parent = nullptr);
    ~TGRFraTreeCat() override;

    QTreeWidget* Tree = nullptr;
    bool DropTarget = false;
    bool NumericOnly = false;

    TGRCategorie* Categorie() const { return m_categorie; }
    // Chains the category's change event (keeping its handler) and rebuilds.
    void SetCategorie(TGRCategorie* categorie);
    void Rebuild();
    void CategorieChanged(TGRCategorie* categorie);

    // Whether the source tree's selected nodes may be dropped on the target.
    bool CanDrop(QTreeWidgetItem* target, QTreeWidget* source) const;
    // Adds (or reuses) a field node for each selected source node under the target.
    void DropNodes(QTreeWidgetItem* target, QTreeWidget* source);
    // The node's relation path and column path from the database node it came from.
    void UpdatePaths(QTreeWidgetItem* item);
    void UpdateAllPaths();
    // The node's text, its object-tree caption and its field caption.
    void RenameNode(QTreeWidgetItem* item, const QString& text);
    // Frees the node's object-tree entry and deletes the node (not the root).
    void DeleteNode(QTreeWidgetItem* item);

private:
    bool AddNodes(QTreeWidgetItem* parent, class TGRObjectTree* node);
    void Unchain();

    TGRCategorie* m_categorie = nullptr;
    std::function<void(TGRCategorie*)> m_previous;
    bool m_building = false;
};

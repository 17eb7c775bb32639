/*
 * Declares the category object: the public settings and load hook that callers fill before
 * activating it, and the lists and XML reader it owns, filled on activation and released on
 * deactivation.
 */
#pragma once

#include "grmetacolumninfo.h"
#include "grobject.h"
#include "grqueryparam.h"

#include <QString>
#include <functional>
#include <memory>

class TGRMetaData;
class TGRNodeInfo;
class TGRObjectTree;
class TGRXMLProp;
class TGRXMLReader;

// A report category (GRCAT): the tree of columns reachable from its master
// table, and the fixed conditions every query of it applies.
class TGRCategorie final : public TGRObject {
public:
    using TLoadNodeEvent = std::function<void(TGRObjectTree*& node, const QString& sourceTree)>;

    explicit TGRCategorie(TGRObject* boss = nullptr);
    ~TGRCategorie() override;

    bool Active() const { return m_active; }
    // Loads or releases the tree from the stored text and fires OnChange after each real change.
    void SetActive(bool value);
    // Used during loading to find the columns of nodes that OnLoadNode gives no info; without it
    // such nodes are dropped.
    TGRMetaData* MetaData = nullptr;
    QString Description;
    QString CatID;
    int WorkFlowID = 0;
    TGRQueryParamList* FixedParams() const { return m_fixedParams.get(); }
    TGRObjectTree* Tree() const { return m_tree.get(); }
    TGRMetaColumnInfoList* Columns() const { return m_columns.get(); }
    TGRObjectChildList* NodeInfos() const { return m_nodeInfos.get(); }
    QString CategorieTable;
    // Receives each new node with its SourceTree text; a node left without info is dropped with
    // its subtree.
    TLoadNodeEvent OnLoadNode;
    std::function<void(TGRCategorie*)> OnChange;

    void SetXMLText(const QString& text);
    QString SaveToXML();

private:
    void Load();
    void LoadNode(TGRXMLProp* element, TGRObjectTree* parent);
    void SaveNode(TGRXMLProp* parent, TGRObjectTree* node);

    bool m_active = false;
    QString m_xmlText;
    std::unique_ptr<TGRQueryParamList> m_fixedParams;
    std::unique_ptr<TGRObjectTree> m_tree;
    std::unique_ptr<TGRMetaColumnInfoList> m_columns;
    std::unique_ptr<TGRObjectChildList> m_nodeInfos;
    std::unique_ptr<TGRXMLReader> m_reader;
};

/*
 * Keeps a report category's column tree in step with its XML text. SetXMLText stores the text and,
 * on an active category, reloads it. Activating parses the text into a tree whose single root is
 * captioned Description, with a node info and a meta column for each kept node, plus the fixed
 * parameters, the table and the workflow id. Deactivating releases all of these, and SaveToXML
 * writes a fresh document from the current tree.
 */
#include "grcategorie.h"

#include "grmetadata.h"
#include "grnodeinfo.h"
#include "grobjecttree.h"
#include "grxmlreader.h"
#include "grxmlutil.h"

TGRCategorie::TGRCategorie(TGRObject* boss)
    : TGRObject(boss)
    , m_fixedParams(std::make_unique<TGRQueryParamList>(this))
    , m_tree(std::make_unique<TGRObjectTree>(this))
    , m_columns(std::make_unique<TGRMetaColumnInfoList>(this))
    , m_nodeInfos(std::make_unique<TGRObjectChildList>(this))
    , m_reader(std::make_unique<TGRXMLReader>())
{
    CatID = GetID();
    m_reader->SetCreateOnSeek(true);
}

TGRCategorie::~TGRCategorie()
{
    // Cleared first so the deactivation below fires no event at a listener that may be gone.
    OnChange = nullptr;
    if (m_active)
        SetActive(false);
    m_fixedParams->ReleaseAll();
    m_tree->ClearChildren();
    m_nodeInfos->ReleaseAll();
    m_columns->ReleaseAll();
}

void TGRCategorie::SetActive(bool value)
{
    // Repeating the current state does nothing and fires no event.
    if (value == m_active)
        return;
    if (value) {
        // Load runs before the flag is set, so a failing load leaves the category inactive.
        Load();
        m_active = true;
    } else {
        m_active = false;
        m_fixedParams->ReleaseAll();
        m_tree->ClearChildren();
        m_nodeInfos->ReleaseAll();
        m_columns->ReleaseAll();
        m_reader->SetActive(false);
    }
    if (OnChange)
        OnChange(this);
}

void TGRCategorie::SetXMLText(const QString& text)
{
    // An inactive category only stores the text; an active one is unloaded and loaded again from
    // it.
    const bool active = m_active;
    SetActive(false);
    m_xmlText = text;
    SetActive(active);
}

void TGRCategorie::Load()
{
    // Switching the reader off empties its document.
    m_reader->SetXMLText(m_xmlText);
    m_reader->SetActive(true);
    m_tree->ClearChildren();
    // Loaded nodes hang under this root; SaveToXML reads it back as the first child of m_tree.
    TGRObjectTree* root = m_tree->AddChildNode(Description, nullptr);
    TGRXMLProp* top = m_reader->GetRoot();
    if (TGRXMLProp* tree = top->FindProp(QStringLiteral("Tree"))) {
        TGRXMLProp* nodes = tree->FindProp(QStringLiteral("Nodes"));
        for (int i = 0; i < grxml::ChildCount(nodes); ++i)
            LoadNode(grxml::Child(nodes, i), root);
        // Fixed parameters are read only when the document has a Tree element; the table and
        // workflow id are read either way, and a workflow id that is not a number becomes 0.
        if (TGRXMLProp* fixed = top->FindProp(QStringLiteral("Fixed_Params")))
            m_fixedParams->LoadFromXML(fixed, MetaData, m_columns.get());
    }
    CategorieTable = grxml::Force(top, QStringLiteral("Categorie_Table"))->Value().trimmed();
    WorkFlowID = grxml::Force(top, QStringLiteral("WorkFlowID"))->Value().trimmed().toInt();
}

void TGRCategorie::LoadNode(TGRXMLProp* element, TGRObjectTree* parent)
{
    if (!element)
        return;
    TGRObjectTree* node = parent->AddChild();
    // The handler may attach a node info for the node's SourceTree; a node it leaves without one
    // is deleted, and its XML subtree is not read.
    if (OnLoadNode) {
        OnLoadNode(node, grxml::Text(element, QStringLiteral("SourceTree")));
        if (node && !node->NodeInfo()) {
            delete node;
            return;
        }
    }
    auto* info = static_cast<TGRNodeInfo*>(node->NodeInfo());
    TGRMetaColumnInfo* column = info ? info->Column() : nullptr;
    if (!info) {
        // Without a handler's info, the column is looked up in MetaData by table and column name.
        column = MetaData ? MetaData->FindColumn(grxml::Text(element, QStringLiteral("TableName")),
                                                 grxml::Text(element, QStringLiteral("ColumnName")))
                          : nullptr;
        if (column) {
            info = new TGRNodeInfo();
            info->SetColumn(column);
            info->TreeNode = node;
            node->SetNodeInfo(info);
        }
    }
    TGRObjectTree* under = node;
    if (info && column) {
        m_nodeInfos->Add(info);
        m_columns->Add(column);
        // "_default" keeps the node's own text empty: the column's description shows.
        const QString description = grxml::Text(element, QStringLiteral("Description"));
        // Symmetric with SaveNode, which writes an empty description as "_default".
        info->Description = description == QLatin1String("_default") ? QString() : description;
        node->SetCaption(column->Description());
        info->SourceTree = grxml::Text(element, QStringLiteral("SourceTree"));
        info->Relations = grxml::Text(element, QStringLiteral("Relations"));
        info->SetID(grxml::Text(element, QStringLiteral("ID")));
        column->SetID(grxml::Text(element, QStringLiteral("COLID")));
    } else {
        delete column;
        if (info && !column)
            delete info;
        // A node whose column is not found is dropped, but its XML children still load, under the
        // parent instead.
        delete node;
        under = parent;
    }
    TGRXMLProp* childs = element->FindProp(QStringLiteral("Childs"));
    for (int i = 0; i < grxml::ChildCount(childs); ++i)
        LoadNode(grxml::Child(childs, i), under);
}

void TGRCategorie::SaveNode(TGRXMLProp* parent, TGRObjectTree* node)
{
    auto* info = static_cast<TGRNodeInfo*>(node->NodeInfo());
    TGRMetaColumnInfo* column = info ? info->Column() : nullptr;
    // A node without a column is skipped with its whole subtree.
    if (!column)
        return;
    TGRXMLProp* element = grxml::Force(parent, info->GetID());
    grxml::Write(element, QStringLiteral("ID"), info->GetID());
    grxml::Write(element, QStringLiteral("COLID"), column->GetID());
    grxml::Write(element, QStringLiteral("Relations"), info->Relations);
    grxml::Write(element, QStringLiteral("SourceTree"), info->SourceTree);
    grxml::Write(element, QStringLiteral("TableName"), column->TableName());
    grxml::Write(element, QStringLiteral("ColumnName"), column->ColumnName());
    grxml::Write(element, QStringLiteral("Description"),
                 info->Description.isEmpty() ? QStringLiteral("_default") : info->Description);
    TGRXMLProp* childs = grxml::Force(element, QStringLiteral("Childs"));
    for (int i = 0; i < node->ChildCount(); ++i) {
        if (TGRObjectTree* child = node->GetChild(i))
            SaveNode(childs, child);
    }
}

QString TGRCategorie::SaveToXML()
{
    // Reset empties the document, so only the current tree and settings are written.
    m_reader->Reset();
    TGRXMLProp* top = m_reader->GetRoot();
    TGRObjectTree* root = m_tree->GetChild(0);
    // Without a root node, the category's Description is written as the tree's description.
    grxml::Write(top, QStringLiteral("Tree.Description"), root ? root->Caption() : Description);
    TGRXMLProp* nodes = grxml::Force(top, QStringLiteral("Tree.Nodes"));
    for (int i = 0; root && i < root->ChildCount(); ++i) {
        if (TGRObjectTree* child = root->GetChild(i))
            SaveNode(nodes, child);
    }
    m_fixedParams->SaveToXML(grxml::Force(top, QStringLiteral("Fixed_Params")));
    grxml::Write(top, QStringLiteral("Categorie_Table"), CategorieTable);
    grxml::Write(top, QStringLiteral("WorkFlowID"), QString::number(WorkFlowID));
    return m_reader->GetXMLText();
}

/*
 * Builds tree nodes whose children sit in a child list that the node creates and deletes.
 * SetParentNode moves a node by leaving its old parent's list, taking the new parent as Boss and
 * joining the new parent's list.
 */
#include "grobjecttree.h"

#include "kxexception.h"

TGRObjectTree::TGRObjectTree(TGRObject* boss)
    : TGRObjectChild(boss)
    , m_children(new TGROwnedChildList(this))
{
}

TGRObjectTree::~TGRObjectTree()
{
    delete m_children;
}

void TGRObjectTree::SetParentNode(TGRObjectTree* node)
{
    // Walks up the Boss chain from the new parent; meeting this node there would make a cycle.
    for (TGRObject* up = node; up; up = up->Boss()) {
        if (up == this)
            throw EKxError(QStringLiteral("Um nó não pode ficar abaixo de si mesmo."));
    }
    if (TGRObjectTree* parent = ParentNode())
        parent->Children()->Remove(this);
    SetBoss(node);
    if (node)
        node->Children()->Add(this);
}

TGRObjectTree* TGRObjectTree::AddChildNode(const QString& caption, void* nodeInfo)
{
    TGRObjectTree* node = AddChild();
    node->SetCaption(caption);
    node->SetNodeInfo(nodeInfo);
    return node;
}

TGRObjectTree* TGRObjectTree::GetChild(int index) const
{
    // A child in the list that is not a tree node gives nil; an index outside the list throws.
    return dynamic_cast<TGRObjectTree*>(m_children->GetItem(index));
}

void TGRObjectTree::SetCaption(const QString& caption)
{
    if (m_caption != caption)
        m_caption = caption;
}

void TGRObjectTree::DoNotify(quint8 code)
{
    if (m_onNotify)
        m_onNotify(this, code);
}

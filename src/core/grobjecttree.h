#pragma once

#include "grobjectchild.h"
#include "grobjectchildlist.h"

#include <QString>
#include <functional>

// A tree node: its children live in a list the node owns (the list's Boss is
// the node), and the parent node is the nearest tree node up the Boss chain.
class TGRObjectTree : public TGRObjectChild {
public:
    using TNotifyEvent = std::function<void(TGRObjectTree* node, quint8 code)>;

    explicit TGRObjectTree(TGRObject* boss = nullptr);
    ~TGRObjectTree() override;

    TGRObjectChildList* Children() const { return m_children; }
    TGRObjectTree* ParentNode() const { return FindBoss<TGRObjectTree>(); }
    // Moves the node under another parent (nil: under none). A node cannot
    // become its own descendant.
    void SetParentNode(TGRObjectTree* node);

    template <class T = TGRObjectTree>
    T* AddChild()
    {
        T* node = new T(this);
        m_children->Add(node);
        return node;
    }
    TGRObjectTree* AddChildNode(const QString& caption, void* nodeInfo);

    int ChildCount() const { return m_children->Count(); }
    // The child at the index when it is a tree node, else nil.
    TGRObjectTree* GetChild(int index) const;
    void ClearChildren() { m_children->ReleaseAll(); }

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    // A report-generator node record; not owned.
    void* NodeInfo() const { return m_nodeInfo; }
    void SetNodeInfo(void* info) { m_nodeInfo = info; }

    void SetOnNotify(TNotifyEvent handler) { m_onNotify = std::move(handler); }
    virtual void DoNotify(quint8 code);

private:
    TGRObjectChildList* m_children;
    QString m_caption;
    void* m_nodeInfo = nullptr;
    TNotifyEvent m_onNotify;
};

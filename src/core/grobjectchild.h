#pragma once

#include "grobject.h"

#include <QList>

class TGRObjectChildList;

// An object that may be held by several child lists at once. While lists hold
// it, they own it together: the last list to let go on clearing frees it.
// Destroying it by hand is always safe: it leaves every list that holds it.
class TGRObjectChild : public TGRObject {
public:
    explicit TGRObjectChild(TGRObject* boss = nullptr);
    ~TGRObjectChild() override;

    // The lists that hold this object now; a list appears once per entry.
    const QList<TGRObjectChildList*>& Holders() const { return m_holders; }
    int HolderCount() const { return m_holders.size(); }
    // Removes the object from every list that holds it, freeing nothing.
    void ReleaseFromHolders();

    // An object kept by an owner of its own (a node's or a property's child
    // list) counts as held once more, so clearing a list that also holds it
    // never frees it under its owner. The owner deletes it.
    bool KeptByOwner() const { return m_keptByOwner; }

protected:
    void SetKeptByOwner(bool kept) { m_keptByOwner = kept; }

private:
    friend class TGRObjectChildList;
    void AddHolder(TGRObjectChildList* list);
    void RemoveHolder(TGRObjectChildList* list);

    QList<TGRObjectChildList*> m_holders;
    bool m_keptByOwner = false;
};

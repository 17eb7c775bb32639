/*
 * Keeps, for each child, one record per list entry that holds it; lists add and drop records as
 * they add and remove the child, and the destructor empties every holding list before the object
 * goes.
 */
#include "grobjectchild.h"

#include "grobjectchildlist.h"

TGRObjectChild::TGRObjectChild(TGRObject* boss)
    : TGRObject(boss)
{
}

TGRObjectChild::~TGRObjectChild()
{
    ReleaseFromHolders();
}

void TGRObjectChild::ReleaseFromHolders()
{
    while (!m_holders.isEmpty()) {
        TGRObjectChildList* list = m_holders.last();
        const int before = m_holders.size();
        list->Remove(this);
        // A list always drops its record in Remove; never loop on a stale one.
        if (m_holders.size() == before)
            m_holders.removeLast();
    }
}

void TGRObjectChild::AddHolder(TGRObjectChildList* list)
{
    m_holders.append(list);
}

void TGRObjectChild::RemoveHolder(TGRObjectChildList* list)
{
    // The last matching record goes, so a child listed twice by one list keeps one record.
    const int i = m_holders.lastIndexOf(list);
    if (i >= 0)
        m_holders.removeAt(i);
}

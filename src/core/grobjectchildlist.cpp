/*
 * Keeps an ordered list of children that other lists may share, recording itself in each child's
 * holders on entry and dropping that record on removal. Add and Remove call the add or delete
 * handler, then the change handler, with the affected index; Exchange calls change for both
 * indices, and Replace calls none. ReleaseAll removes each child and deletes it only when no other
 * list and no owner holds it, so a child shared by two lists survives the first one's clearing.
 */
#include "grobjectchildlist.h"

#include "kxexception.h"

TGRObjectChildList::TGRObjectChildList(TGRObject* boss)
    : TGRObjectChild(boss)
{
}

TGRObjectChildList::~TGRObjectChildList()
{
    // Handlers may refer to whoever owns the list, which is going away too.
    m_onAdd = nullptr;
    m_onDelete = nullptr;
    m_onChange = nullptr;
    // The handlers are cleared first, so the removals ReleaseAll makes call none of them.
    ReleaseAll();
}

int TGRObjectChildList::Add(TGRObjectChild* child)
{
    if (!child)
        return -1;
    m_items.append(child);
    child->AddHolder(this);
    const int index = m_items.size() - 1;
    DoAdd(index);
    return index;
}

int TGRObjectChildList::AddUnique(TGRObjectChild* child)
{
    const int i = IndexOf(child);
    return i >= 0 ? i : Add(child);
}

void TGRObjectChildList::Merge(const TGRObjectChildList* other)
{
    if (!other || other == this)
        return;
    const QList<TGRObjectChild*> items = other->m_items;
    for (TGRObjectChild* child : items)
        AddUnique(child);
}

TGRObjectChild* TGRObjectChildList::AddNew(const TGRObjectChildFactory& factory)
{
    // A missing factory yields nil, which Add ignores, so nil is returned.
    TGRObjectChild* child = factory ? factory(this) : nullptr;
    Add(child);
    return child;
}

void TGRObjectChildList::Remove(TGRObjectChild* child)
{
    int i = IndexOf(child);
    if (i < 0)
        return;
    // The delete and change handlers run while the child is still at index i.
    DoDelete(i);
    // A handler may have moved things around meanwhile.
    i = IndexOf(child);
    if (i < 0)
        return;
    m_items.removeAt(i);
    child->RemoveHolder(this);
}

void TGRObjectChildList::RemoveAll()
{
    while (!m_items.isEmpty())
        Remove(m_items.first());
}

void TGRObjectChildList::ReleaseAll()
{
    while (!m_items.isEmpty()) {
        TGRObjectChild* child = m_items.first();
        // Holds are counted before Remove. A child only in this list has 1 and is deleted; one
        // also in another list, or kept by its owner, has 2 and survives.
        const int holds = child->HolderCount() + (child->KeptByOwner() ? 1 : 0);
        Remove(child);
        // The child must also be held nowhere once Remove is done.
        if (holds < 2 && child->HolderCount() == 0)
            delete child;
    }
}


int TGRObjectChildList::IndexOf(const TGRObjectChild* child) const
{
    if (!child)
        return -1;
    return m_items.indexOf(const_cast<TGRObjectChild*>(child));
}

int TGRObjectChildList::IndexOfID(const QString& id) const
{
    const QString wanted = id.trimmed();
    // Searches from the end, so among duplicate IDs the last wins; GetID gives a child without an
    // ID a new one, which never matches.
    for (int i = m_items.size() - 1; i >= 0; --i) {
        if (m_items.at(i)->GetID().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TGRObjectChild* TGRObjectChildList::FindByID(const QString& id) const
{
    const int i = IndexOfID(id);
    return i >= 0 ? m_items.at(i) : nullptr;
}

void TGRObjectChildList::Exchange(int i, int j)
{
    CheckIndex(i);
    CheckIndex(j);
    m_items.swapItemsAt(i, j);
    // Each index gets one change call, i first.
    DoChange(i);
    DoChange(j);
}

TGRObjectChild* TGRObjectChildList::Replace(int index, TGRObjectChild* child)
{
    CheckIndex(index);
    if (!child)
        throw EKxError(QStringLiteral("Objeto nulo não pode entrar na lista."));
    TGRObjectChild* previous = m_items.at(index);
    if (previous == child)
        return previous;
    m_items[index] = child;
    previous->RemoveHolder(this);
    child->AddHolder(this);
    return previous;
}

void TGRObjectChildList::DoAdd(int index)
{
    if (m_onAdd)
        m_onAdd(index);
    DoChange(index);
}

void TGRObjectChildList::DoDelete(int index)
{
    if (m_onDelete)
        m_onDelete(index);
    DoChange(index);
}

void TGRObjectChildList::DoChange(int index)
{
    if (m_onChange)
        m_onChange(index);
}

void TGRObjectChildList::CheckIndex(int index) const
{
    if (index < 0 || index >= m_items.size())
        throw EKxError(QStringLiteral("Índice de lista fora dos limites (%1).").arg(index));
}

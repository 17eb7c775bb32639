/*
 * Keeps a list of plain object pointers that allows duplicates: Add always appends, Remove drops
 * the first entry of an object, and only FreeAt and FreeAll delete anything.
 */
#include "grobjectpointerlist.h"

#include "kxexception.h"

int TGRObjectPointerList::Add(TGRObject* object)
{
    m_items.append(object);
    return m_items.size() - 1;
}

int TGRObjectPointerList::AddUnique(TGRObject* object)
{
    const int i = IndexOf(object);
    return i >= 0 ? i : Add(object);
}

void TGRObjectPointerList::Remove(TGRObject* object)
{
    const int i = IndexOf(object);
    if (i >= 0)
        m_items.removeAt(i);
}

int TGRObjectPointerList::IndexOf(const TGRObject* object) const
{
    // Gives -1 when absent and the first index when the object is listed twice.
    return m_items.indexOf(const_cast<TGRObject*>(object));
}

TGRObject* TGRObjectPointerList::GetItem(int index) const
{
    if (index < 0 || index >= m_items.size())
        throw EKxError(QStringLiteral("Índice de lista fora dos limites (%1).").arg(index));
    return m_items.at(index);
}

void TGRObjectPointerList::FreeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    TGRObject* object = m_items.at(index);
    // Every entry goes, so no freed pointer stays listed.
    m_items.removeAll(object);
    delete object;
}

void TGRObjectPointerList::FreeAll()
{
    // FreeAt(0) also drops every other entry of that object, so each object is deleted once even
    // when it is listed twice.
    while (!m_items.isEmpty())
        FreeAt(0);
}

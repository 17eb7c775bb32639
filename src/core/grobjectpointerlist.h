#pragma once

#include "grobject.h"

#include <QList>

// A plain list of object pointers. It owns nothing until asked: FreeAt and
// FreeAll free objects, everything else only lets go. The caller keeps the
// objects alive while they are listed.
class TGRObjectPointerList {
public:
    TGRObjectPointerList() = default;
    TGRObjectPointerList(const TGRObjectPointerList&) = delete;
    TGRObjectPointerList& operator=(const TGRObjectPointerList&) = delete;

    int Add(TGRObject* object);
    int AddUnique(TGRObject* object);
    void Remove(TGRObject* object);
    int IndexOf(const TGRObject* object) const;
    TGRObject* GetItem(int index) const;
    int Count() const { return m_items.size(); }
    const QList<TGRObject*>& Items() const { return m_items; }
    void Clear() { m_items.clear(); }
    // Removes the object at the index (every entry of it) and frees it;
    // an index outside the list does nothing.
    void FreeAt(int index);
    void FreeAll();

private:
    QList<TGRObject*> m_items;
};

#pragma once

#include "grobject.h"

#include <QList>

// A stack of objects, top last. It owns nothing, except that FreeAll frees
// what it pops.
class TGRObjectStack : public TGRObject {
public:
    explicit TGRObjectStack(TGRObject* boss = nullptr);

    int Push(TGRObject* object);
    TGRObject* Pop();
    TGRObject* Peek() const;
    // The object `depth` places below the top (0 is the top); nil outside the stack.
    TGRObject* PeekAt(int depth) const;
    int Count() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    const QList<TGRObject*>& Items() const { return m_items; }
    // Pops and frees every object; one pushed twice is freed once.
    void FreeAll();

private:
    QList<TGRObject*> m_items;
};

/*
 * Holds pushed objects in a list whose end is the top; Pop, Peek and PeekAt give nil instead of
 * failing on an empty stack.
 */
#include "grobjectstack.h"

TGRObjectStack::TGRObjectStack(TGRObject* boss)
    : TGRObject(boss)
{
}

int TGRObjectStack::Push(TGRObject* object)
{
    m_items.append(object);
    return m_items.size() - 1;
}

TGRObject* TGRObjectStack::Pop()
{
    return m_items.isEmpty() ? nullptr : m_items.takeLast();
}

TGRObject* TGRObjectStack::Peek() const
{
    return m_items.isEmpty() ? nullptr : m_items.last();
}

TGRObject* TGRObjectStack::PeekAt(int depth) const
{
    // With 3 items, depth 0 gives index 2 and depth 3 gives -1, hence nil.
    const int i = m_items.size() - 1 - depth;
    return depth >= 0 && i >= 0 ? m_items.at(i) : nullptr;
}

void TGRObjectStack::FreeAll()
{
    while (!m_items.isEmpty()) {
        TGRObject* object = m_items.takeLast();
        m_items.removeAll(object);
        delete object;
    }
}

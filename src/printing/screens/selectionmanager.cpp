#include "selectionmanager.h"

int TSelectionManager::IndexOf(const TLayoutArea* object) const
{
    for (int i = m_items.size() - 1; i >= 0; --i) {
        if (m_items.at(i) == object)
            return i;
    }
    return -1;
}

void TSelectionManager::Select(TLayoutArea* object)
{
    ClearSelection();
    if (object && !IsSelected(object)) {
        m_items.append(object);
        Report(object, 0);
    }
}

void TSelectionManager::Unselect(TLayoutArea* object)
{
    const int index = IndexOf(object);
    if (index < 0)
        return;
    m_items.removeAt(index);
    Report(object, 1);
}

void TSelectionManager::ClearSelection()
{
    while (!m_items.isEmpty())
        Unselect(m_items.first());
}

void TSelectionManager::Report(TLayoutArea* object, int kind)
{
    if (OnChange)
        OnChange(object, kind);
}

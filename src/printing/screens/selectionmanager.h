#pragma once

#include <QList>

#include <functional>

class TLayoutArea;

// The objects selected on the designer (not owned). Each change is reported
// with the object and 0 when selected, 1 when unselected.
class TSelectionManager {
public:
    using TChangeEvent = std::function<void(TLayoutArea* area, int kind)>;

    TLayoutArea* Item(int index) const { return m_items.at(index); }
    int Count() const { return m_items.size(); }
    // Searched from the last to the first; -1 when absent.
    int IndexOf(const TLayoutArea* object) const;
    bool IsSelected(const TLayoutArea* object) const { return IndexOf(object) >= 0; }
    // Clears the selection, then selects the object alone.
    void Select(TLayoutArea* object);
    void Unselect(TLayoutArea* object);
    void ClearSelection();

    TChangeEvent OnChange;

private:
    void Report(TLayoutArea* object, int kind);

    QList<TLayoutArea*> m_items;
};

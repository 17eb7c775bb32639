/*
 * Looks up a list's columns. FindByName returns the first column whose trimmed name matches,
 * ignoring case. PKColumn returns the recorded key column only while it is still one of the items.
 */
#include "dccolumnlist.h"

TDCColumnList::TDCColumnList(TGRObject* boss) : TDCObjectList<TDCColumn>(boss) {}

TDCColumn* TDCColumnList::FindByName(const QString& name) const
{
    const QString wanted = name.trimmed().toUpper();
    for (int i = 0; i < Count(); ++i) {
        TDCColumn* column = Item(i);
        if (column && column->ColumnName.trimmed().toUpper() == wanted)
            return column;
    }
    return nullptr;
}

TDCColumn* TDCColumnList::PKColumn() const
{
    // Compared by address only: a column that left the list is never touched.
    for (int i = 0; i < Count(); ++i) {
        TDCColumn* column = Item(i);
        if (column && static_cast<const void*>(column) == static_cast<const void*>(m_pkColumn))
            return column;
    }
    return nullptr;
}

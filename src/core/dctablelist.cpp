/*
 * Looks up cached tables by name, trying the last hit before scanning the whole list.
 */
#include "dctablelist.h"

TDCTableList::TDCTableList(TGRObject* boss) : TDCObjectList<TDCTable>(boss) {}

TDCTable* TDCTableList::FindByName(const QString& name)
{
    const QString wanted = name.trimmed().toUpper();
    // Names match after both sides are trimmed and upper-cased; the index of a hit is remembered
    // for the next call.
    if (TDCTable* last = Item(m_lastFound); last && last->TableName.trimmed().toUpper() == wanted)
        return last;
    for (int i = 0; i < Count(); ++i) {
        TDCTable* table = Item(i);
        if (table && table->TableName.trimmed().toUpper() == wanted) {
            m_lastFound = i;
            return table;
        }
    }
    return nullptr;
}

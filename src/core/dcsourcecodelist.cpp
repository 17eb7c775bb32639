/*
 * Keeps the list's name beside the items held by its base list.
 */
#include "dcsourcecodelist.h"

TDCSourceCodeList::TDCSourceCodeList(const QString& name, TGRObject* boss)
    : TDCObjectList<TDCSourceCode>(boss), m_name(name)
{
}

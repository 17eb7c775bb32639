#include "businessfieldinfolist.h"

#include "businessfieldinfo.h"

TBusinessFieldInfoList::TBusinessFieldInfoList(TBusiness* business) : m_business(business) {}

TBusinessFieldInfoList::~TBusinessFieldInfoList() = default;

TBusinessFieldInfo* TBusinessFieldInfoList::Item(int index) const
{
    return static_cast<TBusinessFieldInfo*>(GetItem(index));
}

TBusinessFieldInfo* TBusinessFieldInfoList::Find(const QString& columnName) const
{
    const QString wanted = columnName.trimmed().toUpper();
    for (int i = 0; i < Count(); ++i) {
        TBusinessFieldInfo* info = Item(i);
        if (info->ID() == wanted)
            return info;
    }
    return nullptr;
}

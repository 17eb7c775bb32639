/*
 * Holds a business object's table declarations: each is made and added by NewDSInfo, and Find
 * looks one up by name.
 */
#include "businessdsinfolist.h"

#include "businessdsinfo.h"

TBusinessDSInfoList::TBusinessDSInfoList(TBusiness* business) : m_business(business) {}

TBusinessDSInfoList::~TBusinessDSInfoList() = default;

TBusinessDSInfo* TBusinessDSInfoList::NewDSInfo()
{
    auto* info = new TBusinessDSInfo(this);
    Add(info);
    return info;
}

TBusinessDSInfo* TBusinessDSInfoList::Item(int index) const
{
    return static_cast<TBusinessDSInfo*>(GetItem(index));
}

TBusinessDSInfo* TBusinessDSInfoList::Find(const QString& tableName) const
{
    const QString wanted = tableName.trimmed();
    // Searched from the last entry back, so when two entries share a name the later one is found;
    // only the asked name needs trimming, since stored names already are.
    for (int i = Count() - 1; i >= 0; --i) {
        TBusinessDSInfo* info = Item(i);
        if (info->TableName().compare(wanted, Qt::CaseInsensitive) == 0)
            return info;
    }
    return nullptr;
}

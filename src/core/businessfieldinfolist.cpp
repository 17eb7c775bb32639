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
    // Asked at every change of a column: compared in place (column names are
    // ASCII, so ignoring case is the same as comparing in upper case).
    const QStringView wanted = QStringView(columnName).trimmed();
    for (int i = 0; i < Count(); ++i) {
        TBusinessFieldInfo* info = Item(i);
        const QString& id = info->IDRef();
        if (id.size() == wanted.size() && id.compare(wanted, Qt::CaseInsensitive) == 0)
            return info;
    }
    return nullptr;
}

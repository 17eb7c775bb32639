#pragma once

#include "dccolumn.h"
#include "dcobjectchildlist.h"

#include <QString>

// The columns of a dictionary table, in their stored order.
class TDCColumnList : public TDCObjectList<TDCColumn> {
public:
    explicit TDCColumnList(TGRObject* boss = nullptr);

    // First column whose trimmed name matches without regard to case; nil when none.
    TDCColumn* FindByName(const QString& name) const;

    // The column last marked as key; nil once it left the list.
    TDCColumn* PKColumn() const;
    void SetPKColumn(TDCColumn* column) { m_pkColumn = column; }

private:
    TDCColumn* m_pkColumn = nullptr;
};

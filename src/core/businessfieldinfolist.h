#pragma once

#include "grobjectchildlist.h"

class TBusiness;
class TBusinessFieldInfo;

// The registered column rules of a business object, in registration order.
class TBusinessFieldInfoList : public TGRObjectChildList {
public:
    explicit TBusinessFieldInfoList(TBusiness* business);
    ~TBusinessFieldInfoList() override;

    TBusiness* Business() const { return m_business; }
    TBusinessFieldInfo* Item(int index) const;
    // Entry of a column name (compared in upper case); nullptr when none.
    TBusinessFieldInfo* Find(const QString& columnName) const;

private:
    TBusiness* m_business;
};

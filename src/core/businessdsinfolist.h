#pragma once

#include "grobjectchildlist.h"

class TBusiness;
class TBusinessDSInfo;

// The tables a business object declares, in declaration order; the first is
// the main table.
class TBusinessDSInfoList : public TGRObjectChildList {
public:
    explicit TBusinessDSInfoList(TBusiness* business);
    ~TBusinessDSInfoList() override;

    TBusiness* Business() const { return m_business; }
    // A new declaration owned by the list (own data set, GenerateKey on).
    TBusinessDSInfo* NewDSInfo();
    TBusinessDSInfo* Item(int index) const;
    // The declaration of a table, without regard to case; nullptr when none.
    TBusinessDSInfo* Find(const QString& tableName) const;

private:
    TBusiness* m_business;
};

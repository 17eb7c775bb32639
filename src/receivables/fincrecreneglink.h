#pragma once

#include "business.h"

// One pair (old title, new title) of a receivable renegotiation: every title
// a renegotiation replaced is linked to every instalment it wrote.
class TFinCRecRenegLink : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_CRecRenegLink = 1,
        Fk_CRec,
        Fk_CRecReneg,
    };

    Q_INVOKABLE explicit TFinCRecRenegLink(QObject* owner = nullptr);
    ~TFinCRecRenegLink() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

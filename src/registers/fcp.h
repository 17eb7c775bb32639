#pragma once

#include "business.h"

// The poverty-fund (FCP) rate of a fiscal classification in one state, and the
// percentage applied to the interstate sharing base.
class TFcp : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_fcp = 1,
        Fk_uf,
        Aliq,
        fk_clasfiscal,
        PercRedPartilha,
    };

    Q_INVOKABLE explicit TFcp(QObject* owner = nullptr);
    ~TFcp() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

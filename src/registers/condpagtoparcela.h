#pragma once

#include "business.h"

// One instalment of a payment condition: due `dias` days after the base date,
// `percentual` percent of the total. The child "Items" of TCondPagto, held in
// ascending order of `dias`, whatever the order the rows were typed in.
class TCondPagtoParcela : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_parcCondPagto = 1,
        fk_condPagto,
        dias,
        percentual,
    };

    Q_INVOKABLE explicit TCondPagtoParcela(QObject* owner = nullptr);
    ~TCondPagtoParcela() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

#pragma once

#include "business.h"

// A period for which a rule item's bonus was generated, with the commission row
// it produced (child "RegraItemHistorico" of the rule item). Only the
// generation writes it; a later generation over an overlapping period is refused.
class TRegrabonusitemhist : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_regrabonusitemhist = 1,
        Fk_regrabonusitem,
        Datainicio,
        Datafim,
        Fk_comissao,
    };

    Q_INVOKABLE explicit TRegrabonusitemhist(QObject* owner = nullptr);
    ~TRegrabonusitemhist() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

#pragma once

#include "business.h"

class TRegrabonusitem;
class TRegrabonusitemhist;

// One seller's line of a bonus rule: the target and the rate (or, with
// ValorFixo "1", the fixed amount in Percbonus), and the group or product the
// rule's kind asks for (child "RegraItens" of the rule).
class TRegrabonusitem : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_regrabonusitem = 1,
        Fk_regrabonus,
        Fk_produto,
        Fk_grupoprod,
        Fk_vendedor,
        Meta,
        ValorFixo,
        Percbonus,
    };

    Q_INVOKABLE explicit TRegrabonusitem(QObject* owner = nullptr);
    ~TRegrabonusitem() override;

    TRegrabonusitemhist* GetRegraItemHistorico() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

#pragma once

#include "business.h"

class TRegrabonusitem;

// A bonus rule: sellers earn a bonus on what they billed in a period when they
// reach their target. Kind 0 counts all sales, 1 one product group, 2 one
// product; one item per seller (child "RegraItens").
class TRegrabonus : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_regrabonus = 1,
        Descricao,
        Fk_tiporegra,
        Datageracao,
        Datavalidade,  // informative
    };

    Q_INVOKABLE explicit TRegrabonus(QObject* owner = nullptr);
    ~TRegrabonus() override;

    TRegrabonusitem* GetRegraItens() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

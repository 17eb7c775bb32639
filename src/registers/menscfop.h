#pragma once

#include "business.h"

// The standard message printed for a CFOP with a tax situation on a route:
// the child "Mensagens" of TFatCfop.
class TMensCfop : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_mensCfop = 1,
        fk_mensPadrao,
        fk_cfop,
        fk_sitTributaria,
        fk_ufOrigem,
        fk_ufDestino,
    };

    Q_INVOKABLE explicit TMensCfop(QObject* owner = nullptr);
    ~TMensCfop() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

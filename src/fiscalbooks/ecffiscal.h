#pragma once

#include "business.h"

// One ICMS rate line of an imported printer day.
class TECFFiscal : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_ecfFiscal = 1,
        Data,
        Vlr_Liquido,
        Base_ICMS,
        Aliq_ICMS,
        Vlr_ICMS,
        Vlr_IsICMS,
        Vlr_OutICMS,
        Vlr_SubTrib,
        Fk_ECF,
        Dtmovdia,
    };

    Q_INVOKABLE explicit TECFFiscal(QObject* owner = nullptr);
    ~TECFFiscal() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

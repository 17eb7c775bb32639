#pragma once

#include "business.h"

// A fiscal printer as the SPED files describe it; Num_Caixa is the cash register
// that the point-of-sale coupons carry. A new one belongs to the session company.
class TECF_Sped : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_Ecf = 1,
        Modelo,
        Num_Serie,
        Num_Caixa,
        Fk_Empresa,
        Cod_MFD,
    };

    Q_INVOKABLE explicit TECF_Sped(QObject* owner = nullptr);
    ~TECF_Sped() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};

#pragma once

#include "business.h"

// A partial totalizer of a Z reduction: its code and accumulated value.
class TEcf_Red_Z_Total : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        Pk_ecf_red_z_total = 1,
        Fk_ecf_red_z,
        Descricao,
        Valor,
    };

    Q_INVOKABLE explicit TEcf_Red_Z_Total(QObject* owner = nullptr);
    ~TEcf_Red_Z_Total() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

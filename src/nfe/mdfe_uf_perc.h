#pragma once

#include "business.h"

// A state the manifest's vehicle crosses between loading and unloading, in
// the order entered.
class TMDFe_Uf_Perc : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        Pk_mdfe_uf = 1,
        Fk_uf,
        Fk_MDFe,
    };

    Q_INVOKABLE explicit TMDFe_Uf_Perc(QObject* owner = nullptr);
    ~TMDFe_Uf_Perc() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

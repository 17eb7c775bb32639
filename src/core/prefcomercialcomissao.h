#pragma once

#include "business.h"

// Commission priorities of the commercial preferences, in "ordem" order.
class TPrefComercialComissao : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_preferenciapriorcomissao = 1,
        fk_comissaoprior,
        ordem,
    };

    Q_INVOKABLE explicit TPrefComercialComissao(QObject* owner = nullptr);
    ~TPrefComercialComissao() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

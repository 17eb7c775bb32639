#pragma once

#include "business.h"

// The split of an expense over appropriations and cost centres (DESPESAAPROPRATEIO).
class TDespesaApropRateio : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_DespesaApropRateio = 1,
        fk_Despesa,
        fk_ApropFinan,
        fk_CentroCusto,
        ValorRateio,
    };

    Q_INVOKABLE explicit TDespesaApropRateio(QObject* owner = nullptr);
    ~TDespesaApropRateio() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

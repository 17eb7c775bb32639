#pragma once

#include "business.h"

// A unit of measure, keyed by the code users type. Its factor converts
// quantities to the product's stock unit.
class TUnidadeFisica : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_unidadeFisica = 1,
        descricao,
        fator,
        UnFci,
    };

    Q_INVOKABLE explicit TUnidadeFisica(QObject* owner = nullptr);
    ~TUnidadeFisica() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

#pragma once

#include "business.h"

// A vehicle brand (also the register of vehicle types): the models point to it.
class TVeiculosMarca : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        PK_Marca = 1,
        Descricao,
    };

    Q_INVOKABLE explicit TVeiculosMarca(QObject* owner = nullptr);
    ~TVeiculosMarca() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

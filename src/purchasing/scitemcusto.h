#pragma once

#include "scitemlinha.h"

// The part of a purchase-request item's quantity charged to one cost centre
// (child "Custo").
class TScItemCusto : public TScItemLinha {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_scItemCusto = 1,
        fk_ScItem,
        fk_CentroCusto,
        Quantidade,
    };

    Q_INVOKABLE explicit TScItemCusto(QObject* owner = nullptr);
    ~TScItemCusto() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    virtual bool ValidaQuantidade();
};

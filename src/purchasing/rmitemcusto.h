#pragma once

#include "rmitemlinha.h"

// The part of a requisition item's quantity charged to one cost centre
// (child "Custo"), used when cost centres are kept per item.
class TRmItemCusto : public TRmItemLinha {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_RmItemCusto = 1,
        fk_RmItem,
        fk_CentroCusto,
        Quantidade,
    };

    Q_INVOKABLE explicit TRmItemCusto(QObject* owner = nullptr);
    ~TRmItemCusto() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

#pragma once

#include "business.h"

// A level of the product hierarchy: a unique level code and its description.
// Products point to it and the billing summary groups its totals by it.
class TProdutoHierarquia : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_produtohierarquia = 1,
        hierarquia,
        descricao,
    };

    Q_INVOKABLE explicit TProdutoHierarquia(QObject* owner = nullptr);
    ~TProdutoHierarquia() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

#pragma once

#include "business.h"

// The minimum stock of a product in one company, which the stock and purchasing
// areas read in place of the product's own.
class TFatProdEstqMinEmpresa : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_FatProdEstqMinEmpresa = 1,
        fk_empresa,
        fk_produto,
        EstoqueMin,
    };

    Q_INVOKABLE explicit TFatProdEstqMinEmpresa(QObject* owner = nullptr);
    ~TFatProdEstqMinEmpresa() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

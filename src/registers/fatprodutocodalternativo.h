#pragma once

#include "business.h"

// Another code by which a product is known (a supplier's or a client's code);
// product look-ups search these too.
class TFatProdutoCodAlternativo : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ProdutoCodAlternativo = 1,
        fk_produto,
        CodigoAlternativo,
    };

    Q_INVOKABLE explicit TFatProdutoCodAlternativo(QObject* owner = nullptr);
    ~TFatProdutoCodAlternativo() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

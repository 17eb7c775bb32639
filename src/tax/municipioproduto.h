#pragma once

#include "business.h"

// The ISS rate a municipality charges for one service (a product key). One row
// per municipality and product; the tax calculation prefers it to the product's
// own rate and to the municipality's general rate.
class TMunicipioProduto : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_municipioProduto = 1,
        fk_municipio,
        fk_produto,
        aliquotaIss,
    };

    Q_INVOKABLE explicit TMunicipioProduto(QObject* owner = nullptr);
    ~TMunicipioProduto() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

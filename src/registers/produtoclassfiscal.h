#pragma once

#include "business.h"

// A further fiscal classification of a product (the child "ClasFiscalItem" of
// the product); the order item picks one per company when the commercial
// preferences ask for it.
class TProdutoClassFiscal : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_produtoClassFiscal = 1,
        fk_produto,
        fk_clasFiscal,
    };

    Q_INVOKABLE explicit TProdutoClassFiscal(QObject* owner = nullptr);
    ~TProdutoClassFiscal() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

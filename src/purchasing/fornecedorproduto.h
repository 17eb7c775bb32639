#pragma once

#include "business.h"

// A supplier's own code and unit for a product.
class TFornecedorProduto : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_fornecedorproduto = 1,
        fk_produto,
        fk_clifor,
        CodProdFornecedor,
        Fk_UnidMed,
    };

    Q_INVOKABLE explicit TFornecedorProduto(QObject* owner = nullptr);
    ~TFornecedorProduto() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

#pragma once

#include "business.h"

#include <QString>

// The cost centres of a product per company (edited on the product screen).
// Documents copy the product's default cost centre of their company into their
// items; a branch without a default of its own takes the head office's.
class TProdutoCentroCusto : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ccProduto = 1,
        fk_centroCusto,
    };

    Q_INVOKABLE explicit TProdutoCentroCusto(QObject* owner = nullptr);
    ~TProdutoCentroCusto() override;

    // Positions the object on the product's default cost centre for the company
    // (or the session company's head office); without a default row, on any
    // row of theirs. The company's own row comes before the head office's.
    // False when the product has no cost centre there.
    bool LocalizaPadrao(int empresa, const QString& produto);

    // The statement of the search, as the server in use is given it.
    static QString SqlLocalizaPadrao(TKxServerType serverType, bool somentePadrao);

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

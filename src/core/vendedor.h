#pragma once

#include "business.h"

// Seller settings of a client or supplier (commission rate and payment mode).
class TVendedor : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_cliforvend = 1,
        fk_clifor,
        fk_comissaocondpagto,
        percComissao,
        pagtoComissao,
        incentivoVenda,
        abaterCustoProdutoNaComissao,
    };

    Q_INVOKABLE explicit TVendedor(QObject* owner = nullptr);
    ~TVendedor() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};

#pragma once

#include "business.h"

// Commission of one item of an order or note, under its seller's commission row.
class TPedidoNotaComissaoItem : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_pedidonotacomissaoitem = 1,
        fk_pedidonotacomissao,
        fk_comissaoprior,
        fk_pedidoItem,
        percBase,
        percComissao,
        vlrproduto,
        vlrbase,
        vlrcomissao,
    };

    Q_INVOKABLE explicit TPedidoNotaComissaoItem(QObject* owner = nullptr);
    ~TPedidoNotaComissaoItem() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

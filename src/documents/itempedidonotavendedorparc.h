#pragma once

#include "business.h"

// An instalment of the document on which a salesman's share of an item is paid.
class TItemPedidoNotaVendedorParc : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ItemPedidonotavendedorParc = 1,
        fk_itemPedidoNotaVendedor,
        parcela,
    };

    Q_INVOKABLE explicit TItemPedidoNotaVendedorParc(QObject* owner = nullptr);
    ~TItemPedidoNotaVendedorParc() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

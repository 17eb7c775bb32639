#pragma once

#include "business.h"

class TItemPedidoNota;

// Whether the financial appropriation allows the cost centre.
bool CentroCustoPermitido(int apropFinan, int centroCusto);

// The cost-centre split of an order or note item (child "CentroCustos" of the
// item): each row takes part of the item quantity.
class TItemCentroCusto : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ItemCentroCusto = 1,
        fk_centroCusto,
        fk_itemPedidoNota,
        quantidade,
    };

    Q_INVOKABLE explicit TItemCentroCusto(QObject* owner = nullptr);
    ~TItemCentroCusto() override;

    TItemPedidoNota* GetItem() const;
    // The quantities of the item's rows added up; the list stays where it was.
    TKxDecimal GetQuantidadeTotal();
    // What the other rows leave of the item quantity (0 when nothing).
    TKxDecimal GetQuantidadeRestante();

    // What the other rows take, read before a row is edited or inserted.
    TKxDecimal QuantidadeOutros;
    // The finance preferences free the cost centres from the formula's appropriation.
    bool CentroCustoSemAprop = false;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    virtual bool ValidaCentroCusto();
    virtual bool ValidaQuantidade();
};

#pragma once

#include "business.h"

// Which purchase-request schedule row an order schedule row serves, and with
// how much (child "ScItemProgEntLinkItemPedido" of the order schedule row).
class TScItemProgEntLinkItemPedido : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ScItemProgEntLinkItemPedido = 1,
        fk_ItemProgramacaoEntrega,
        fk_ScItemProgEntrega,
        Quantidade,
    };

    Q_INVOKABLE explicit TScItemProgEntLinkItemPedido(QObject* owner = nullptr);
    ~TScItemProgEntLinkItemPedido() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

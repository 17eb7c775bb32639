#pragma once

#include "business.h"

// How much of an order schedule row serves which quotation schedule row
// (child "CotacaoItemProgItemPedido" of the order schedule row).
class TCotacaoItemProgItemPedido : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_CotacaoItemProgItemPedido = 1,
        fk_ItemProgramacaoEntrega,
        fk_CotacaoItemProgEntrega,
        Quantidade,
    };

    Q_INVOKABLE explicit TCotacaoItemProgItemPedido(QObject* owner = nullptr);
    ~TCotacaoItemProgItemPedido() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

#pragma once

#include "business.h"

// The delivery schedule of an order item (child "ProgramacaoEntrega"): the
// parts of its quantity planned for each date and what the billed notes
// have delivered of each.
class TItemProgramacaoEntrega : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_itemProgramacaoEntrega = 1,
        quantidade,
        quantEntregue,
        dataPrevEntrega,
        dataFinalizado,
        finalizado,
        excedente,
        fk_itemPedidoNota,
    };

    Q_INVOKABLE explicit TItemProgramacaoEntrega(QObject* owner = nullptr);
    ~TItemProgramacaoEntrega() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

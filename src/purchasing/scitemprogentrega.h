#pragma once

#include "scitemlinha.h"

class TRmItemProgEntLink;

// One row of a purchase-request item's delivery schedule (child "Entrega"):
// how much is wanted by a date, how much is in quotations or orders and how
// much was delivered. Its child "RmItemProgEntLink" names the requisition
// delivery lines it serves.
class TScItemProgEntrega : public TScItemLinha {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ScItemProgEntrega = 1,
        fk_ScItem,
        quantidade,
        quantidadeTramite,
        quantidadeEntregue,
        dataPrevEntrega,
        finalizado,
        dataFinalizado,
    };

    Q_INVOKABLE explicit TScItemProgEntrega(QObject* owner = nullptr);
    ~TScItemProgEntrega() override;

    TRmItemProgEntLink* RmItemProgEntLink() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    // Only the other rows are weighed against the item: the row's own
    // quantity is checked for being above 0, and the item rescales the
    // schedule to its quantity when it is posted.
    virtual bool ValidaQuantidade();
};

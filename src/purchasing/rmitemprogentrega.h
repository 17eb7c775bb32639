#pragma once

#include "rmitemlinha.h"

// One delivery line of a requisition item (child "Entrega"): how much of the
// item is due by a date, how much stock delivered and how much is in
// purchasing.
class TRmItemProgEntrega : public TRmItemLinha {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_RmItemProgEntrega = 1,
        fk_RmItem,
        Quantidade,
        QuantidadeEntregue,
        DataPrevEntregue,
        DataFinalizado,
        Finalizado,
        QuantidadeTramite,
    };

    Q_INVOKABLE explicit TRmItemProgEntrega(QObject* owner = nullptr);
    ~TRmItemProgEntrega() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

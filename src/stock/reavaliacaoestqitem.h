#pragma once

#include "business.h"

// One line of a stock revaluation (the child "ReavItens" of TReavaliacaoEstq).
// The destination receives QtdeProcessada times FatorConv (TipoFator 0) or
// divided by it (TipoFator 1), at CustoUnitCalc.
class TReavaliacaoEstqItem : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_reavaliacaoitem = 1,
        Fk_reavaliacao,
        Fk_prodorigem,
        Fk_proddestino,
        Fk_localorigem,
        Fk_localdestino,
        QtdeProcessada,
        TipoFator,
        FatorConv,
        UnidOrigem,
        UnidDestino,
        CustoUnitCalc,
    };

    Q_INVOKABLE explicit TReavaliacaoEstqItem(QObject* owner = nullptr);
    ~TReavaliacaoEstqItem() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

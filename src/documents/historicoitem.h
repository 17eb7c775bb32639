#pragma once

#include "business.h"

// A reusable item-history text: an order names one (Fk_HistoricoItem) and its
// description becomes the description of the note items billed from it.
// Any text is accepted.
class THistoricoItem : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_Historico = 1,
        Descricao,
        Observacao,
        FK_PRODUTO,
    };

    Q_INVOKABLE explicit THistoricoItem(QObject* owner = nullptr);
    ~THistoricoItem() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

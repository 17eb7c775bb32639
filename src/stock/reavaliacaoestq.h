#pragma once

#include "business.h"

class TReavaliacaoEstqItem;

// A stock revaluation document: lines that take an origin product out of a
// place and put a converted quantity of a destination product into another,
// at a unit cost of their own. Dataproc is set once processed; from then on
// the document can no longer change.
class TReavaliacaoEstq : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_reavaliacao = 1,
        Dataproc,
        DataGeracao,
        Fk_cooperador,
    };

    Q_INVOKABLE explicit TReavaliacaoEstq(QObject* owner = nullptr);
    ~TReavaliacaoEstq() override;

    TReavaliacaoEstqItem* GetItens() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};

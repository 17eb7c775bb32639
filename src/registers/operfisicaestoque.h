#pragma once

#include "business.h"

// A stock place a physical operation touches for one posting kind: the child
// "OperFisicaEstoque" of TOperFisica, from which the stock engine picks the
// place of a movement.
class TOperFisicaEstoque : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_operFisicaAdj = 1,
        fk_operFisica,
        fk_localEstoque,
        tipoLancamento,
        tipoBaixa,
    };

    Q_INVOKABLE explicit TOperFisicaEstoque(QObject* owner = nullptr);
    ~TOperFisicaEstoque() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

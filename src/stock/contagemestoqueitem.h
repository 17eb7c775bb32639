#pragma once

#include "business.h"

// One product of a stock count: the quantity, date and person of each of the
// three rounds, the marks of which round failed ("1"/"0") and the adjustment
// movement made at closing. The child "ContagemItem" of TContagemEstoque; a
// simple inventory keeps its count in the first round, the balance at entry
// in Contagem2 and the balance of the last query in Contagem3.
class TContagemEstoqueItem : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        PK_ContagemEstoqueItem = 1,
        Fk_Produto,
        DataContagem1,
        Contagem1,
        Invalido1,
        DataContagem2,
        Contagem2,
        Invalido2,
        DataContagem3,
        Contagem3,
        Invalido3,
        Responsavel1,
        Responsavel2,
        Responsavel3,
        Fk_ContagemEstoque,
        Fk_MovEstq,
        Obs,
    };

    Q_INVOKABLE explicit TContagemEstoqueItem(QObject* owner = nullptr);
    ~TContagemEstoqueItem() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    bool Validate() override;
};

#pragma once

#include "business.h"

// A row of a commission table by price table: the percentage for a company
// activity and a product group.
class TComissoesTabPrecoItem : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        PK_ComissoesTabPrecoItem = 1,
        FK_ComissoesTabPreco,
        Fk_AtividadeEmpresa,
        Fk_GrupoProd,
        PercComissao,
    };

    Q_INVOKABLE explicit TComissoesTabPrecoItem(QObject* owner = nullptr);
    ~TComissoesTabPrecoItem() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    bool Validate() override;
};

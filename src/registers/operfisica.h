#pragma once

#include "business.h"

class TOperFisicaEstoque;

// A physical (stock) operation: which stock places a movement touches, one
// row per place and posting kind (child "OperFisicaEstoque").
class TOperFisica : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_operFisica = 1,
        descricao,
        fk_empresas,
    };

    Q_INVOKABLE explicit TOperFisica(QObject* owner = nullptr);
    ~TOperFisica() override;

    TOperFisicaEstoque* GetOperFisicaEstoque() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

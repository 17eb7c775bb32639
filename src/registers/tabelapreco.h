#pragma once

#include "business.h"

// A price table: the list prices of products (FATPRECOVENDA), or, when
// calculated, prices made from each product's cost and margin. An order that
// takes the table takes its economic index too.
class TTabelaPreco : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_tabPreco = 1,
        fk_allIndice,
        descricao,
        calculado,
        incluirCustoInstalacao,
        calcprecocompra,
        margemlucro,
        icmsIncluso,
        Ativo,
        IncluirJurosCondPagto,
    };

    Q_INVOKABLE explicit TTabelaPreco(QObject* owner = nullptr);
    ~TTabelaPreco() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

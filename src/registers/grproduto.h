#pragma once

#include "business.h"

// A product group: its description, abbreviation and the cost centre its
// products take by default.
class TGrProduto : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        PK_GRUPOPROD = 1,
        DESCRICAO,
        SIGLA,
        FK_CENTROCUSTO,
    };

    Q_INVOKABLE explicit TGrProduto(QObject* owner = nullptr);
    ~TGrProduto() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

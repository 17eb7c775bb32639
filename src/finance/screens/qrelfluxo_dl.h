#pragma once

#include "qrelfluxo.h"

class TKxDataSet;

// The printed profit-distribution cash flow: the opening-balance row, the
// revenue and expense titles with their credits and running balances, the
// total and the distribution, each row showing the columns its type has.
class TQRelFluxo_DL final : public TQRelFluxo {
public:
    TQRelFluxo_DL();
    ~TQRelFluxo_DL() override;

    TKxDataSet* qFluxoAnalitico_DL;

private:
    void Inicia();
    void Detalhe(TRelatorioBanda& banda);

    int m_linha = 0;
};

#pragma once

#include "business.h"

// A supplier taking part in a quotation, with its general conditions
// (child "CotacaoFornecedor" of the quotation).
class TCotacaoFornecedor : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_CotacaoFornecedor = 1,
        fk_Cotacao,
        fk_CliFor,
        fk_CondPagto,
        PercDescGeral,
        EncargoFinan,
        Obs,
    };

    Q_INVOKABLE explicit TCotacaoFornecedor(QObject* owner = nullptr);
    ~TCotacaoFornecedor() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

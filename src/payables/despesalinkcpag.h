#pragma once

#include "business.h"

// The payable title an expense was turned into (DESPESALINKCPAG).
class TDespesaLinkCPag : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        fk_Despesa = 1,
        fk_Cpag,
        pk_DespesalinkCpag,
    };

    Q_INVOKABLE explicit TDespesaLinkCPag(QObject* owner = nullptr);
    ~TDespesaLinkCPag() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

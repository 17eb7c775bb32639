#pragma once

#include "business.h"

// The instalment thresholds of a document kind (FINTIPODOCPARCELAS): from
// which value how many instalments are allowed. Only the register keeps them.
class TFinTipoDocParcelas : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_tipodocparcelas = 1,
        valor,
        parcelas,
        fk_tipodoc,
    };

    Q_INVOKABLE explicit TFinTipoDocParcelas(QObject* owner = nullptr);
    ~TFinTipoDocParcelas() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

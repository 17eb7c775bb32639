#pragma once

#include "business.h"

// A tax-substitution specifier code (CEST) with its NCM and description.
class TCest : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        Pk_Cest = 1,
        Cest,
        Ncm,
        Descricao,
    };

    Q_INVOKABLE explicit TCest(QObject* owner = nullptr);
    ~TCest() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

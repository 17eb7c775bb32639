#pragma once

#include "business.h"

// A royalty licensor (ROYALTIESFORNECEDORES): the supplier paid author rights
// and the payment condition of its titles; one row per supplier.
class TRoyaltiesFornecedores : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        FK_CLIFOR = 1,
        PK_ROYALTIESFORNECEDORES,
        FK_CONDPAGTO,
    };

    Q_INVOKABLE explicit TRoyaltiesFornecedores(QObject* owner = nullptr);
    ~TRoyaltiesFornecedores() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    bool Validate() override;
};

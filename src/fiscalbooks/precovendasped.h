#pragma once

#include "business.h"

// The sale price of a product in a month (Data, its first day) for the SPED
// file, per company.
class TPrecoVendaSped : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        Pk_precovendasped = 1,
        Fk_produto,
        Data,
        Vlr,
        Fk_empresa,
    };

    Q_INVOKABLE explicit TPrecoVendaSped(QObject* owner = nullptr);
    ~TPrecoVendaSped() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};

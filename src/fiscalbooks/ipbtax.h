#pragma once

#include "business.h"

// A row of the approximate-tax table: per NCM (goods) or NBS (services) and
// state, the approximate federal, state, import and municipal percentages.
class TIpbtax : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        Pk_ipbtax = 1,
        Ncm,
        Aliqfed,
        Aliqest,
        Aliqimport,
        Aliqmun,
        Uf,
        Descricao,
    };

    Q_INVOKABLE explicit TIpbtax(QObject* owner = nullptr);
    ~TIpbtax() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

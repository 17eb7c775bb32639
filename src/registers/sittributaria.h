#pragma once

#include "business.h"

// An ICMS tax situation (CST): goods-origin digit plus the two digits the tax
// calculation copies, with the flags saying which taxes are due under it.
class TSitTributaria : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_sitTributaria = 1,
        descricao,
        calcIcms,
        calcIpi,
        calcIss,
        outrosIcms,
        outrosIpi,
        IcmsStRet,
        IcmsDiferido,
        MotivoDesIcms,
    };

    Q_INVOKABLE explicit TSitTributaria(QObject* owner = nullptr);
    ~TSitTributaria() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

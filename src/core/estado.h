#pragma once

#include "business.h"

// A state (UF); its key is the state code, a text.
class TEstado : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_UF = 1,
        Estado,
        AliqInternaIcms,
    };

    Q_INVOKABLE explicit TEstado(QObject* owner = nullptr);
    ~TEstado() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

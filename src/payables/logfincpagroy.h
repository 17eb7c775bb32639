#pragma once

#include "business.h"

// One period of royalties turned into a payable title (LOGFINCPAGROY).
class Tlogfincpagroy : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_logfincpagroy = 1,
        fk_usuario,
        fk_cpag,
        data_inicio,
        data_fim,
    };

    Q_INVOKABLE explicit Tlogfincpagroy(QObject* owner = nullptr);
    ~Tlogfincpagroy() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    bool Validate() override;
};

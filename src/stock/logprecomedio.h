#pragma once

#include "business.h"

// Which average-cost row valued an item (LOGPRECOMEDIO): the commission
// calculation records one row per note item it values.
class TLogPrecoMedio : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_logprecomedio = 1,
        Data,
        Fk_precomedio,
        Fk_item,
        Tabelas,
        Precomedio,
    };

    Q_INVOKABLE explicit TLogPrecoMedio(QObject* owner = nullptr);
    ~TLogPrecoMedio() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

#pragma once

#include "business.h"

// How much of an award schedule row is in process against which item
// schedule row (child "CotacaoItemProgEntLink" of the award schedule row).
class TCotacaoItemProgEntLink : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_CotacaoItemProgEntLink = 1,
        fk_cotacaoTomadaProg,
        fk_cotacaoItemProgEntrega,
        quantidade,
    };

    Q_INVOKABLE explicit TCotacaoItemProgEntLink(QObject* owner = nullptr);
    ~TCotacaoItemProgEntLink() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

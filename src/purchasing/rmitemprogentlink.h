#pragma once

#include "business.h"

// Which requisition delivery line a purchase-request delivery line serves,
// and for how much in the request's unit (child "RmItemProgEntLink" of the
// request's delivery line).
class TRmItemProgEntLink : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_RmItemProgEntLink = 1,
        fk_SCItemProgentrega,
        fk_rmItemProgEntrega,
        Quantidade,
    };

    Q_INVOKABLE explicit TRmItemProgEntLink(QObject* owner = nullptr);
    ~TRmItemProgEntLink() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

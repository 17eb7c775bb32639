#pragma once

#include "business.h"

// The requisition item a purchase-request item was generated for (child
// "RmItemLinkScItem" of the request item).
class TRmItemLinkScItem : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_RmItemLinkScItem = 1,
        fk_ScItem,
        fk_rmItem,
    };

    Q_INVOKABLE explicit TRmItemLinkScItem(QObject* owner = nullptr);
    ~TRmItemLinkScItem() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

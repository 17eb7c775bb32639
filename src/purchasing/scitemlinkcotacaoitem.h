#pragma once

#include "business.h"

// The purchase-request item a quotation item serves (child of the quotation
// item).
class TScItemLinkCotacaoItem : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ScitemLinkCotacaoItem = 1,
        fk_ScItem,
        fk_CotacaoItem,
    };

    Q_INVOKABLE explicit TScItemLinkCotacaoItem(QObject* owner = nullptr);
    ~TScItemLinkCotacaoItem() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

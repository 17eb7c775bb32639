#pragma once

#include "business.h"

// The items of an earlier note that a return item gives back, with the
// quantity returned (child "ItemNotaLink" of a note item).
class TItemNotaLink : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_itemNotaLink = 1,
        fk_itemNota,
        fk_itemNotaDest,
        quantidade,
        materialTransformado,
    };

    Q_INVOKABLE explicit TItemNotaLink(QObject* owner = nullptr);
    ~TItemNotaLink() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

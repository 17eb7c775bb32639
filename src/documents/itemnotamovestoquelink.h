#pragma once

#include "business.h"

// The stock movements of a note item (child "ItemNotaMovEstoqueLink").
class TItemNotaMovEstoqueLink : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        PK_ItemNotaMovEstoqueLink = 1,
        fk_itemNota,
        fk_movEstoque,
    };

    Q_INVOKABLE explicit TItemNotaMovEstoqueLink(QObject* owner = nullptr);
    ~TItemNotaMovEstoqueLink() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

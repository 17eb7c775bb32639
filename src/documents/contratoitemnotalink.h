#pragma once

#include "business.h"

// The contract items a note item bills (child "ItemContratoNotaLink").
class TContratoItemNotaLink : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        PK_ContratoItemNotaLink = 1,
        fk_itemNota,
        fk_contratoItem,
    };

    Q_INVOKABLE explicit TContratoItemNotaLink(QObject* owner = nullptr);
    ~TContratoItemNotaLink() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

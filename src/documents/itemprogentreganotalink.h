#pragma once

#include "business.h"

// The delivery-schedule rows a note item delivers, with the quantity
// delivered (child "ItemProgEntregaNotaLink").
class TItemProgEntregaNotaLink : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ItemProgEntregaNotaLink = 1,
        fk_itemNota,
        fk_itemProgramacaoEntrega,
        quantEntregue,
    };

    Q_INVOKABLE explicit TItemProgEntregaNotaLink(QObject* owner = nullptr);
    ~TItemProgEntregaNotaLink() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

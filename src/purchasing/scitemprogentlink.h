#pragma once

#include "business.h"

// Which purchase-request schedule row a quotation schedule row serves, and
// with how much (child of the quotation item's schedule row).
class TScItemProgEntLink : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ScItemProgEntLink = 1,
        fk_CotacaoItemProgentrega,
        fk_ScItemProgEntrega,
        Quantidade,
    };

    Q_INVOKABLE explicit TScItemProgEntLink(QObject* owner = nullptr);
    ~TScItemProgEntLink() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

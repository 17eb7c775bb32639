#pragma once

#include "business.h"

// The later item an order item was copied to (child "ItemLink" of the
// sales-order items): a quotation item that became an order item, an order
// item copied into another company. An item is the origin of one link.
class TItemLink : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        PK_ItemLink = 1,
        fk_origem,
        fk_destino,
    };

    Q_INVOKABLE explicit TItemLink(QObject* owner = nullptr);
    ~TItemLink() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

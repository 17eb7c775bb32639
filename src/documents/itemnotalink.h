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

    // What the links of the current note item return in all, and whether any
    // of them gives back transformed material. The current link is kept.
    TKxDecimal QuantidadeTotal(bool& transformado);

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};

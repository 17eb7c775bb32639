#pragma once

#include "business.h"

class TScItem;

// What a purchase-request item's cost-centre rows and schedule rows share:
// each keeps the total of the item's other rows, refreshed on every edit or
// insert, and a new row proposes what the others leave of the item.
class TScItemLinha : public TBusiness {
    Q_OBJECT
public:
    ~TScItemLinha() override;

    // The owning item; refused when the row has none.
    TScItem* ItemSC() const;
    // The quantities of all the item's rows; the current row stays where it was.
    TKxDecimal TotalQuantidade();
    // The item's quantity less the other rows, or 0 when they cover it.
    TKxDecimal QuantidadeRestante();

    // What the other rows take.
    TKxDecimal QuantidadeOutros;

protected:
    // colunaQuantidade: the row's quantity column; semItem: the refusal when
    // the row has no owning item.
    TScItemLinha(QObject* owner, int colunaQuantidade, const QString& semItem);
    void DoEvent(quint8 code) override;
    TKxDecimal QuantidadeItem() const;

    int m_colunaQuantidade;

private:
    QString m_semItem;
};

#pragma once

#include "business.h"

class TRmItem;

// What a requisition item's delivery lines and cost-centre lines share: each
// line takes part of the item quantity, a new line proposes what the other
// lines leave, and no line may take nothing or more than is left.
class TRmItemLinha : public TBusiness {
    Q_OBJECT
public:
    ~TRmItemLinha() override;

    // The owning item; refused when the line has none.
    TRmItem* GetItem() const;
    // The quantities of all lines added up; the current line stays where it was.
    TKxDecimal GetQuantidadeTotal();

    // What the other lines take, read before a line is edited or inserted.
    TKxDecimal QuantidadeOutros;

protected:
    // colunaQuantidade: the line's quantity column; excedido: the refusal
    // when the lines would take more than the item quantity. The subclass
    // registers ValidaQuantidade on its column (its columns are known only
    // once it is constructed).
    TRmItemLinha(QObject* owner, int colunaQuantidade, const QString& excedido);
    void DoEvent(quint8 code) override;
    bool ValidaQuantidade();

private:
    int m_colunaQuantidade;
    QString m_excedido;
};

#pragma once

#include "filhoguardado.h"
#include "itempedidonota.h"

class TItemProgramacaoEntrega;
class TPedido;

// The items of an order (sales or purchase): the order/note item with what
// the notes have billed of it, its price in the order's index and its
// delivery schedule (child "ProgramacaoEntrega"). The quantity must match
// the open total of the schedule when the company keeps real schedules.
// Descendants add their own tables on the same key and must not add the
// schedule child again.
class TItemPedido : public TItemPedidoNota {
    Q_OBJECT
public:
    enum TColumnItemPedido : int {
        pk_itemPedidoNotaPedido = pST + 1,
        QuantFaturada,
        vlrUnitarioIndice,
        itemPedidoUltimaColuna = vlrUnitarioIndice
    };

    // Billing state of the whole item list (SituacaoFaturamento).
    enum TSituacaoFaturamento : int { sfNaoFaturado = 0, sfParcial = 1, sfTotal = 2 };

    Q_INVOKABLE explicit TItemPedido(QObject* owner = nullptr);
    ~TItemPedido() override;

    // The order the items belong to; refused when they have none.
    TPedido* GetPedido() const;
    TItemProgramacaoEntrega* GetProgramacaoEntrega() const;

    // 0 when nothing is billed, 2 when every item is billed in full, 1
    // otherwise; a single item counts as 1 only while it is part billed.
    // The current item is kept.
    int SituacaoFaturamento();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    bool ValidaQuantidade() override;
    // The unit price follows the price in the order's index.
    virtual void VlrUnitarioIndiceChange();

private:
    // The child, found once.
    TFilhoGuardado<TItemProgramacaoEntrega> m_filhoProgramacaoEntrega;
};

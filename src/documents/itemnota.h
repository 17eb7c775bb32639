#pragma once

#include "itempedidonota.h"

class TContratoItemNotaLink;
class TItemNotaLink;
class TItemNotaMovEstoqueLink;
class TItemNotaProdLoteRegistro;
class TItemPedidoNotaLink;
class TItemProgEntregaNotaLink;

// The items of a note: the order/note item with the quantity converted to
// the product's stock unit, the stock places, and the links of each item to
// the order items it bills, delivery schedules, contracts, stock movements,
// returned items and lots.
class TItemNota : public TItemPedidoNota {
    Q_OBJECT
public:
    enum TColumnNota : int {
        pk_itemPedidoNotaNota = pST + 1,
        qtdDevolvida,
        qtdconvcalc,
        qtdconvreal,
        Fk_LocalEstqOrig,
        Fk_LocalEstqDest,
        itemNotaUltimaColuna = Fk_LocalEstqDest
    };

    Q_INVOKABLE explicit TItemNota(QObject* owner = nullptr);
    ~TItemNota() override;

    TItemPedidoNotaLink* GetItemPedidoNotaLink() const;
    TItemNotaMovEstoqueLink* GetItemNotaMovEstoqueLink() const;
    TItemProgEntregaNotaLink* GetItemProgEntregaNotaLink() const;
    TContratoItemNotaLink* GetItemContratoNotaLink() const;
    TItemNotaLink* GetItemNotaLink() const;
    TItemNotaProdLoteRegistro* GetItemNotaProdLoteRegistro() const;

    // The quantity in the product's stock unit: quantity x the factor of the
    // item's unit / the factor of the stock unit (a factor not above 0 counts as 1).
    TKxDecimal QuantidadeConvertida();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    bool ValidaQuantidade() override;
    void QuantidadeChange() override;
    virtual void UnidadeChange();
    virtual void VlrUnitarioChange();
    // Keeps the converted quantities in step with the quantity.
    void AtualizaQuantidadeConvertida();
    // The product's default cost centre with the whole quantity, for an item without any.
    void AtualizaCentroCustoProduto();

private:
    // The children, found once.
    TFilhoGuardado<TItemPedidoNotaLink> m_filhoItemPedidoNotaLink;
    TFilhoGuardado<TItemNotaMovEstoqueLink> m_filhoItemNotaMovEstoqueLink;
    TFilhoGuardado<TItemProgEntregaNotaLink> m_filhoItemProgEntregaNotaLink;
    TFilhoGuardado<TContratoItemNotaLink> m_filhoItemContratoNotaLink;
    TFilhoGuardado<TItemNotaLink> m_filhoItemNotaLink;
    TFilhoGuardado<TItemNotaProdLoteRegistro> m_filhoItemNotaProdLoteRegistro;
};

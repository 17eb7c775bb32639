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
    void IniciaPreenchimento() override;
    void GravaPendentes() override;
    // The product's default cost centre with the whole quantity, for an item without any.
    void AtualizaCentroCustoProduto();

private:
    // The converted quantity of a quantity, product and item unit.
    TKxDecimal QuantidadeConvertida(const TKxDecimal& qtd, const QVariant& chaveProduto, const QString& unidade);
    void GravaConvertida(const TKxDecimal& convertida);
    // What the converted quantity is worked out from, as the last change of a
    // fill that asked for it saw it; a fill defers it only while both
    // converted columns hold the same (a new row's), so that one write at the
    // end leaves what every write on the way would have.
    struct TEntradasConvertida {
        TKxDecimal qtd;
        QVariant produto;
        QString unidade;
    };
    std::optional<TEntradasConvertida> m_convertidaPendente;
    bool m_convertidaAdiavel = false;
    // The children, found once.
    TFilhoGuardado<TItemPedidoNotaLink> m_filhoItemPedidoNotaLink;
    TFilhoGuardado<TItemNotaMovEstoqueLink> m_filhoItemNotaMovEstoqueLink;
    TFilhoGuardado<TItemProgEntregaNotaLink> m_filhoItemProgEntregaNotaLink;
    TFilhoGuardado<TContratoItemNotaLink> m_filhoItemContratoNotaLink;
    TFilhoGuardado<TItemNotaLink> m_filhoItemNotaLink;
    TFilhoGuardado<TItemNotaProdLoteRegistro> m_filhoItemNotaProdLoteRegistro;
};

/*
 * Shared logic of an item's delivery lines and cost-centre lines. Before an edit or insert, it
 * records in QuantidadeOutros what the other lines take. A new line then proposes the remainder,
 * and the quantity check uses the same record to keep all lines within the item quantity.
 */
#include "rmitemlinha.h"

#include "rmitem.h"

#include "kxexception.h"

TRmItemLinha::TRmItemLinha(QObject* owner, int colunaQuantidade, const QString& excedido)
    : TBusiness(owner)
    , m_colunaQuantidade(colunaQuantidade)
    , m_excedido(excedido)
{
}

TRmItemLinha::~TRmItemLinha() = default;

TRmItem* TRmItemLinha::GetItem() const
{
    auto* item = qobject_cast<TRmItem*>(parent());
    if (!item)
        throw EKxError(QStringLiteral("-Objeto Parent Item Pedido não encontrado."));
    return item;
}

TKxDecimal TRmItemLinha::GetQuantidadeTotal()
{
    // The total is 0 while the line set is closed. The bookmark is restored even when reading a
    // line throws, so the caller's current line never moves.
    TKxDecimal total(0, 6);
    if (!Active())
        return total;
    PushBookmark();
    try {
        for (First(); !Eof(); Next())
            total += GetFieldAsDecimal(m_colunaQuantidade);
    } catch (...) {
        PopBookmark();
        throw;
    }
    PopBookmark();
    return total;
}

bool TRmItemLinha::ValidaQuantidade()
{
    if (ValidationDisabled())
        return true;
    // An empty quantity reads as 0 and is refused like 0.
    const TKxDecimal propria = GetFieldAsDecimal(m_colunaQuantidade);
    const TKxDecimal quantidadeItem = GetItem()->GetFieldAsDecimal(TRmItem::quantidade);
    // Example: with an item of 10 and others at 7, a line of 3 passes and 4 is refused. A line of
    // 0, or a negative one, is refused as well.
    if (propria.Sign() <= 0 || propria + QuantidadeOutros > quantidadeItem) {
        AddValidationMessage(m_colunaQuantidade, m_excedido);
        return false;
    }
    return true;
}

void TRmItemLinha::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    switch (code) {
    case beBeforeEdit:
        // The edited line's old quantity is left out. Changing a line of 4 to 5, among lines
        // totalling 9, counts the others as 5, and 5 + 5 is within an item of 10.
        QuantidadeOutros = GetQuantidadeTotal() - GetFieldAsDecimal(m_colunaQuantidade);
        break;
    case beBeforeInsert:
        // A line being inserted is not yet in the total, so all existing lines count as others.
        QuantidadeOutros = GetQuantidadeTotal();
        break;
    case beAfterInsert: {
        const TKxDecimal quantidadeItem = GetItem()->GetFieldAsDecimal(TRmItem::quantidade);
        SetFieldDecimal(m_colunaQuantidade,
                        quantidadeItem > QuantidadeOutros ? quantidadeItem - QuantidadeOutros : TKxDecimal(0, 6));
        break;
    }
    default:
        break;
    }
}

#include "scitemlinha.h"

#include "scitem.h"

#include "kxexception.h"

TScItemLinha::TScItemLinha(QObject* owner, int colunaQuantidade, const QString& semItem)
    : TBusiness(owner)
    , m_colunaQuantidade(colunaQuantidade)
    , m_semItem(semItem)
{
}

TScItemLinha::~TScItemLinha() = default;

TScItem* TScItemLinha::ItemSC() const
{
    auto* item = qobject_cast<TScItem*>(parent());
    if (!item)
        throw EKxError(m_semItem);
    return item;
}

TKxDecimal TScItemLinha::QuantidadeItem() const
{
    return ItemSC()->GetFieldAsDecimal(TScItem::quantSolicitada);
}

TKxDecimal TScItemLinha::TotalQuantidade()
{
    TKxDecimal total(0, 4);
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

TKxDecimal TScItemLinha::QuantidadeRestante()
{
    const TKxDecimal restante = QuantidadeItem() - QuantidadeOutros;
    return restante.Sign() > 0 ? restante : TKxDecimal(0, 4);
}

void TScItemLinha::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    switch (code) {
    case beBeforeEdit:
        QuantidadeOutros = TotalQuantidade() - GetFieldAsDecimal(m_colunaQuantidade);
        break;
    case beBeforeInsert:
        QuantidadeOutros = TotalQuantidade();
        break;
    case beAfterInsert:
        SetFieldDecimal(m_colunaQuantidade, QuantidadeRestante());
        break;
    default:
        break;
    }
}

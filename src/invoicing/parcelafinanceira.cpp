/*
 * Instalments are children of a list that remembers the document total, and AjustaValores fixes
 * their values so they sum to it.
 */
#include "parcelafinanceira.h"

#include "kxrounding.h"

TParcelaFinanceira::TParcelaFinanceira(TGRObject* boss)
    : TGRObjectChild(boss)
{
}

TParcelaFinanceiraList* TParcelaFinanceira::GetLista() const
{
    return FindBoss<TParcelaFinanceiraList>();
}

TParcelaFinanceiraList::TParcelaFinanceiraList(const TKxDecimal& total, TGRObject* boss)
    : TGRObjectChildList(boss)
    , m_total(total)
{
}

TParcelaFinanceira* TParcelaFinanceiraList::GetItem(int index) const
{
    return static_cast<TParcelaFinanceira*>(TGRObjectChildList::GetItem(index));
}

TParcelaFinanceira* TParcelaFinanceiraList::NovaParcela()
{
    return AddNew<TParcelaFinanceira>();
}

void TParcelaFinanceiraList::AjustaValores()
{
    TKxDecimal soma(0, 2);
    for (int i = 0; i < Count(); ++i) {
        TParcelaFinanceira* parcela = GetItem(i);
        // Example: a total of 100.00 over three values of 33.333 gives 33.33 for the first two, a
        // running sum of 66.66, and 33.34 for the last. A single instalment simply gets the whole
        // total.
        if (i == Count() - 1)
            parcela->Valor = m_total - soma;
        else
            parcela->Valor = RoundByMask(QStringLiteral("0.00"), parcela->Valor);
        soma += parcela->Valor;
    }
}

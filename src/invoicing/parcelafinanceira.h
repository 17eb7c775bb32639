#pragma once

#include "grobjectchild.h"
#include "grobjectchildlist.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>

class TParcelaFinanceiraList;

// One instalment of a document that becomes money: its value, the share of
// the condition row that produced it, its document number ("000123/01") and
// its due date. Values are exact money, never doubles.
class TParcelaFinanceira final : public TGRObjectChild {
public:
    explicit TParcelaFinanceira(TGRObject* boss = nullptr);

    TKxDecimal Valor{0, 4};
    TKxDecimal Percentual{0, 4};
    QString Numero;
    QDate Vencimento;

    // The list that holds the instalment (the nearest owner of that class).
    TParcelaFinanceiraList* GetLista() const;
};

// The instalments of one document in creation order, and the document total
// they must add up to. The caller of a calculation owns the list; freeing it
// frees the instalments.
class TParcelaFinanceiraList final : public TGRObjectChildList {
public:
    explicit TParcelaFinanceiraList(const TKxDecimal& total, TGRObject* boss = nullptr);

    TKxDecimal Total() const { return m_total; }
    TParcelaFinanceira* GetItem(int index) const;
    TParcelaFinanceira* NovaParcela();
    // Rounds each value to cents by the company's money rounding; the last
    // instalment takes the total less the earlier ones, so that the values
    // always add up to the total and any difference lands on the last.
    void AjustaValores();

private:
    TKxDecimal m_total;
};

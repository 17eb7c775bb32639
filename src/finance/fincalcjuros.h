#pragma once

#include "kxvalues.h"

#include <QDate>

// Compound interest of a late title between its due date and the payment
// date, at a daily rate or at a monthly one (a 30-day month: daily = monthly / 30).
// Callers set the principal, one rate, the due date and then the payment date,
// and read GetValorJuros.
//
// The amount is worked out exactly: a monthly rate's thirtieth is never cut to
// a number of places (over a year that alone moves the result by reais), and the
// money amount is rounded once, by RoundValue, at the end.
class TFinCalcJuros final {
public:
    TFinCalcJuros() = default;

    TKxDecimal ValorPrincipal;
    // Written directly by callers; a null date counts as 30/12/1899.
    QDate DtVencimento;

    // Rates as fractions (1 % = 0.01). The one not set is derived from the
    // other; the derived daily rate is shown to 16 places but enters the
    // calculation whole.
    TKxDecimal TaxaDiaria() const;
    TKxDecimal TaxaMensal() const;
    // Changes the rate only when it differs from the current one.
    void SetTaxaDiaria(const TKxDecimal& taxa);
    void SetTaxaMensal(const TKxDecimal& taxa);

    QDate DtPagamento() const { return m_dtPagamento; }
    // Stores the payment date and recomputes the period.
    void SetDtPagamento(const QDate& data);

    // Days of the period: the span between the two dates (in either order) + 1,
    // so a payment on the due date is charged one day.
    int QtdDias() const { return m_qtdDias; }
    // Whole 30,4375-day months of the span + 1.
    int QtdMeses() const { return m_qtdMeses; }
    void CalculaPeriodo();

    // principal × (1 + daily rate) ^ days − principal, to as many places as
    // 18 digits hold (the nearest value), not rounded as money.
    // A zero principal or a rate not above zero gives 0. An amount that cannot be
    // kept as money (more than 14 whole digits) is refused with a message.
    TKxDecimal CalculaJuros();
    // The interest as money: the exact amount rounded once by RoundValue.
    TKxDecimal GetValorJuros();

    // A percentage typed by the user as the fraction the rates take (exact).
    static TKxDecimal Percentual(const TKxDecimal& percentual);

private:
    // With paraArredondar the last place is kept odd when anything was
    // dropped, so that one later rounding to fewer places is the exact one.
    TKxDecimal Calcula(bool paraArredondar);
    bool MesmaTaxa(const TKxDecimal& taxa, bool mensal) const;

    // The rate as it was given; m_mensal tells which of the two it is.
    TKxDecimal m_taxa;
    bool m_mensal = false;
    QDate m_dtPagamento;
    int m_qtdDias = 0;
    int m_qtdMeses = 0;
};

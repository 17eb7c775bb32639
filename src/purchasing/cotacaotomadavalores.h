#pragma once

#include "kxvalues.h"

#include <QString>

#include <optional>

// The figures the bid grid of a quotation shows for an offer, from its row,
// the IPI-in rate of the product's fiscal class and the supplier's general
// discount. Money steps keep four decimals.
class TCotacaoTomadaValores final {
public:
    TCotacaoTomadaValores() = delete;

    // "Valor IPI": "0" when the rate is 0; else the unit price times the
    // rate, as "0.00" is written here ("12,50"), whether the price already
    // holds it or the total adds it.
    static QString TextoValorIpi(const TKxDecimal& valorUnitario, const TKxDecimal& aliqIpi);
    // "Valor Desc": "0" unless both price and discount are given.
    static QString TextoValorDesconto(const TKxDecimal& valorUnitario, const TKxDecimal& desconto);
    // The discount percentage of a typed discount value, two decimals.
    static TKxDecimal PercentualDesconto(const TKxDecimal& valorDesconto, const TKxDecimal& valorUnitario);
    // "Total Liquido": nothing without a quantity. Gross less its discount,
    // plus the financial charge and, when the price does not already include
    // it (ipiIncluso false), the IPI of the gross; then the supplier's
    // general discount percentage, as it stands. The IPI counts once, as in
    // the supplier's totals.
    static std::optional<TKxDecimal> TotalLiquido(const TKxDecimal& quantidade, const TKxDecimal& valorUnitario,
                                                  const TKxDecimal& desconto, const TKxDecimal& encargoFinan,
                                                  const TKxDecimal& aliqIpi, bool ipiIncluso,
                                                  const TKxDecimal& percDescGeral);

    // A supplier's terms against its totals (goods net of the offers'
    // discounts, and the IPI not included in the prices).
    // "Valor Total Liquido" of the first supplier form: the IPI, plus the
    // goods less the general discount.
    static TKxDecimal TotalLiquidoFornecedor(const TKxDecimal& vlrTotal, const TKxDecimal& vlrTotalIpi,
                                             const TKxDecimal& percDescGeral);
    // The same on the second form: the discount taken on goods and IPI together.
    static TKxDecimal TotalLiquidoFornecedorComIpi(const TKxDecimal& vlrTotal, const TKxDecimal& vlrTotalIpi,
                                                   const TKxDecimal& percDescGeral);
    // "Valor Desconto" of the general discount; 0 without total or percentage.
    static TKxDecimal ValorDescontoGeral(const TKxDecimal& vlrTotal, const TKxDecimal& percDescGeral);
    // The general discount percentage of a typed discount value, five decimals.
    static TKxDecimal PercentualDescontoGeral(const TKxDecimal& valorDesconto, const TKxDecimal& vlrTotal);
};

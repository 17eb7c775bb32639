// The figures of an offer in the bid grid: IPI and discount values, the
// discount percentage of a typed value, and the net total with the
// supplier's general discount applied as the percentage it is.
#include "cotacaotomadavalores.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

TEST(CotacaoTomadaValoresTest, IpiAndDiscountValues)
{
    struct Caso {
        const char* Unitario;
        const char* Aliq;
        const char* Desconto;
        const char* Ipi;
        const char* ValorDesc;
    };
    // The IPI of the unit shows whether the price holds it or the total adds
    // it: a rate that the total counts never shows as 0.
    const Caso casos[] = {
        {"50", "10", "5", "5,00", "2,50"},
        {"50", "0", "0", "0", "0"},      // no rate, no discount
        {"0", "10", "5", "0,00", "0"},   // no price
        {"12,345", "7,5", "3", "0,93", "0,37"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Unitario);
        EXPECT_EQ(TCotacaoTomadaValores::TextoValorIpi(Dec(caso.Unitario), Dec(caso.Aliq)), caso.Ipi);
        EXPECT_EQ(TCotacaoTomadaValores::TextoValorDesconto(Dec(caso.Unitario), Dec(caso.Desconto)), caso.ValorDesc);
    }
    EXPECT_EQ(TCotacaoTomadaValores::PercentualDesconto(Dec("2,5"), Dec("50")).ToString(), "5.00");
    EXPECT_EQ(TCotacaoTomadaValores::PercentualDesconto(Dec("1"), Dec("3")).ToString(), "33.33");
    EXPECT_EQ(TCotacaoTomadaValores::PercentualDesconto(Dec("1"), Dec("0")).ToString(), "0.00");
}

TEST(CotacaoTomadaValoresTest, GeneralDiscountIsThePercentageAsItStands)
{
    struct Caso {
        const char* Nome;
        const char* Quantidade;
        const char* Unitario;
        const char* Desconto;
        const char* Encargo;
        const char* Aliq;
        bool Incluso;       // the unit price already holds the IPI
        const char* Geral;  // the supplier's general discount; "0" without terms
        const char* Total;  // nullptr: nothing shown
    };
    const Caso casos[] = {
        {"no quantity", "0", "10", "0", "0", "0", false, "10", nullptr},
        {"plain", "10", "10", "0", "0", "0", false, "0", "100.0000"},
        {"10 % general on 10 units", "10", "10", "0", "0", "0", false, "10", "90.0000"},
        {"item discount, charge and IPI", "10", "100", "5", "20", "10", false, "0", "1070.0000"},
        {"IPI already in the price is not added", "10", "100", "5", "20", "10", true, "0", "970.0000"},
        {"all of them", "10", "100", "5", "20", "10", false, "10", "963.0000"},
        {"four-place steps", "3", "3,33333", "1,5", "0", "0", false, "2,5", "9.6037"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        const std::optional<TKxDecimal> total =
            TCotacaoTomadaValores::TotalLiquido(Dec(caso.Quantidade), Dec(caso.Unitario), Dec(caso.Desconto),
                                                Dec(caso.Encargo), Dec(caso.Aliq), caso.Incluso, Dec(caso.Geral));
        if (!caso.Total) {
            EXPECT_FALSE(total.has_value());
            continue;
        }
        ASSERT_TRUE(total.has_value());
        EXPECT_EQ(total->ToString(), caso.Total);
    }
}

// A supplier's terms against its totals: 1.000,00 of goods, 50,00 of IPI
// and 10 % take 100,00 off the goods on the first form and 105,00 off goods
// and IPI on the second.
TEST(CotacaoTomadaValoresTest, SupplierNetTotalsAndTheGeneralDiscountBothWays)
{
    struct Caso {
        const char* Total;
        const char* Ipi;
        const char* Perc;
        const char* Modelo1;
        const char* Modelo2;
        const char* ValorDesconto;
    };
    const Caso casos[] = {
        {"1000", "50", "10", "950.00", "945.00", "100.00000"},
        {"1000", "0", "0", "1000.00", "1000.00", "0.00000"},
        {"0", "50", "10", "50.00", "45.00", "0.00000"},
        {"200", "0", "12.5", "175.00", "175.00", "25.00000"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Total + std::string(" ") + caso.Perc);
        EXPECT_EQ(TCotacaoTomadaValores::TotalLiquidoFornecedor(Dec(caso.Total), Dec(caso.Ipi), Dec(caso.Perc))
                      .ToString(),
                  caso.Modelo1);
        EXPECT_EQ(TCotacaoTomadaValores::TotalLiquidoFornecedorComIpi(Dec(caso.Total), Dec(caso.Ipi), Dec(caso.Perc))
                      .ToString(),
                  caso.Modelo2);
        EXPECT_EQ(TCotacaoTomadaValores::ValorDescontoGeral(Dec(caso.Total), Dec(caso.Perc)).ToString(),
                  caso.ValorDesconto);
    }
    // "Valor Desconto" typed as 25 on a total of 200 is 12,5 %.
    EXPECT_EQ(TCotacaoTomadaValores::PercentualDescontoGeral(Dec("25"), Dec("200")).ToString(), "12.50000");
    EXPECT_EQ(TCotacaoTomadaValores::PercentualDescontoGeral(Dec("25"), Dec("0")).ToString(), "0.00000");
}

} // namespace

// The arithmetic of budgets and apportionments: a yearly budget split into
// months in cents, template rows in cents that add up to the title, the
// over-total message, the cost-centre condition of a company without a head
// office, and table names that must be plain identifiers.
#include "orcamentocentrocusto.h"
#include "rateiotitulo.h"

#include "kxexception.h"

#include <gtest/gtest.h>

namespace rateiotitulo_test {

// Parses text with a dot as the decimal separator. A parse failure is reported, and the default
// value is still returned.
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    EXPECT_TRUE(TKxDecimal::TryParse(QString::fromLatin1(texto), &valor)) << texto;
    return valor;
}

TEST(OrcamentoCentroCusto, YearlyTotalSplitsIntoCentsWithDecemberTakingTheRest)
{
    struct Caso {
        const char* total;
        const char* mes;
        const char* dezembro;
    };
    // "1000,00" split in twelve gives 83.33 for each of eleven months (916.63). December takes
    // 1000 minus 916.63, which is 83.37. "0,11" gives 0.01 eleven times and 0 for December.
    // LeTotal reads a comma as the decimal separator and dots as thousands separators.
    const Caso casos[] = {{"1000,00", "83.33", "83.37"}, {"100", "8.33", "8.37"}, {"12", "1", "1"},
                          {"0,11", "0.01", "0"}, {"1.234.567,89", "102880.66", "102880.63"}};
    for (const Caso& caso : casos) {
        const QVector<TKxDecimal> meses = TOrcamentoCentroCusto::DivideMensal(TOrcamentoCentroCusto::LeTotal(
            QString::fromLatin1(caso.total)));
        ASSERT_EQ(meses.size(), 12) << caso.total;
        TKxDecimal soma;
        for (int i = 0; i < 12; ++i) {
            soma += meses[i];
            if (i < 11) {
                EXPECT_EQ(meses[i], Dec(caso.mes)) << caso.total;
            }
        }
        EXPECT_EQ(meses[11], Dec(caso.dezembro)) << caso.total;
        // The twelve parts always add back to the exact total, because December absorbs the
        // rounding.
        EXPECT_EQ(soma, TOrcamentoCentroCusto::LeTotal(QString::fromLatin1(caso.total))) << caso.total;
    }
    // Nothing planned: zero, a negative total, text that is no number.
    for (const char* total : {"0", "-50", "abc", ""})
        EXPECT_TRUE(TOrcamentoCentroCusto::DivideMensal(TOrcamentoCentroCusto::LeTotal(QString::fromLatin1(total)))
                        .isEmpty())
            << total;
}

TEST(OrcamentoCentroCusto, MonthNamesAndAvailablePercentage)
{
    EXPECT_EQ(TOrcamentoCentroCusto::NomeMes(1), QStringLiteral("Janeiro"));
    EXPECT_EQ(TOrcamentoCentroCusto::NomeMes(3), QStringLiteral("Março"));
    EXPECT_EQ(TOrcamentoCentroCusto::NomeMes(12), QStringLiteral("Dezembro"));
    EXPECT_TRUE(TOrcamentoCentroCusto::NomeMes(13).isEmpty());
    // 200 planned with 50 used leaves (200-50)/200, which is 75%, formatted with a decimal comma.
    EXPECT_EQ(TOrcamentoCentroCusto::PercentualDisponivel(Dec("200"), Dec("50")), QStringLiteral("75,00"));
    EXPECT_EQ(TOrcamentoCentroCusto::PercentualDisponivel(Dec("83.33"), Dec("0")), QStringLiteral("100,00"));
    // Nothing planned has nothing available to show.
    EXPECT_TRUE(TOrcamentoCentroCusto::PercentualDisponivel(Dec("0"), Dec("10")).isEmpty());
}

TEST(RateioTitulo, TemplateRowsAreCentsAndTheLastTakesTheRestWhenTheyMakeAHundred)
{
    struct Caso {
        QVector<const char*> percentuais;
        const char* titulo;
        QVector<const char*> esperados;
    };
    // 33.3333% of 100 rounds to 33.33 twice, and the last row takes 100 minus 66.66, which is
    // 33.34. 50% of 99.99 is 49.995, which gives 50, and the last row takes the remaining 49.99.
    // Rows at 30 and 30 sum to 60, so nothing is added.
    const Caso casos[] = {
        {{"33.3333", "33.3333", "33.3333"}, "100", {"33.33", "33.33", "33.34"}},
        {{"50", "50"}, "99.99", {"50", "49.99"}},
        {{"25", "75"}, "80", {"20", "60"}},
        // Short of a hundred: each in cents, nothing made up.
        {{"30", "30"}, "100", {"30", "30"}},
        {{"33.3333"}, "0", {"0"}},
    };
    for (const Caso& caso : casos) {
        QVector<TKxDecimal> percentuais;
        for (const char* p : caso.percentuais)
            percentuais << Dec(p);
        const QVector<TKxDecimal> valores = TRateioTitulo::ValoresDoModelo(percentuais, Dec(caso.titulo));
        ASSERT_EQ(valores.size(), caso.esperados.size()) << caso.titulo;
        for (int i = 0; i < valores.size(); ++i)
            EXPECT_EQ(valores[i], Dec(caso.esperados[i])) << caso.titulo << " row " << i;
    }
}

TEST(RateioTitulo, CostCentreLookupOfACompanyWithOrWithoutHeadOffice)
{
    // Head office 0 filters only by the company. Head office 1 with company 2 adds it to the list
    // and appends the cost-centre key. A head office equal to the company is not repeated.
    EXPECT_EQ(TRateioTitulo::CondicaoCentroCusto(1, 0, 0), QStringLiteral("FK_Empresas in (1)"));
    EXPECT_EQ(TRateioTitulo::CondicaoCentroCusto(2, 1, 10), QStringLiteral("FK_Empresas in (2,1) AND PK_APROPFINAN = 10"));
    EXPECT_EQ(TRateioTitulo::CondicaoCentroCusto(1, 1, 0), QStringLiteral("FK_Empresas in (1)"));
}

TEST(RateioTitulo, PercentagesAndTheOverTotalMessage)
{
    // 25% of 80 is 20, and 300 of 1000 is "30,00". A zero base gives 0 or "0,00" instead of a
    // division.
    EXPECT_EQ(TRateioTitulo::ValorDoPercentual(Dec("80"), Dec("25")), Dec("20"));
    EXPECT_EQ(TRateioTitulo::ValorDoPercentual(Dec("0"), Dec("25")), Dec("0"));
    EXPECT_EQ(TRateioTitulo::Percentual(Dec("300"), Dec("1000")), QStringLiteral("30,00"));
    EXPECT_EQ(TRateioTitulo::Percentual(Dec("300"), Dec("0")), QStringLiteral("0,00"));
    // The excess is formatted with three decimals and the title total with two, both with dot
    // thousands separators.
    EXPECT_EQ(TRateioTitulo::MensagemExcedido(Dec("1100"), Dec("1000")),
              QStringLiteral("Rateio Não Permitido !\r\n1.100,000 dos valores de rateio,\r\n"
                             "ultrapassam ao valor total do título (1.000,00) !"));
    // Letters, digits after the first character, underscore and $ pass unchanged. Spaces, a
    // semicolon, a leading digit, an empty name and a dot all raise.
    for (const char* nome : {"FINCPAG", "FK_CPAG", "Fin$1"})
        EXPECT_EQ(TRateioTitulo::Identificador(QString::fromLatin1(nome)), QString::fromLatin1(nome));
    for (const char* nome : {"FINCPAG x", "FINCPAG;DROP TABLE X", "1ABC", "", "A.B"})
        EXPECT_THROW(TRateioTitulo::Identificador(QString::fromLatin1(nome)), EKxError) << nome;
}

}  // namespace rateiotitulo_test

// Interest of late titles: exact compound interest over the days of the
// period (span + 1), rounded once as money.
#include "fincalcjuros.h"

#include "kxexception.h"
#include "kxrounding.h"

#include <QDate>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const TKxDecimal& value, std::ostream* os) { *os << value.ToString().toStdString(); }

namespace {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    EXPECT_TRUE(TKxDecimal::TryParse(QString::fromUtf8(texto), &valor)) << texto;
    return valor;
}

QDate Data(const char* texto)
{
    return QDate::fromString(QString::fromLatin1(texto), QStringLiteral("dd/MM/yyyy"));
}

// Sets the rounding method for one test and puts the previous one back.
class MetodoArred {
public:
    explicit MetodoArred(int metodo) : m_anterior(RoundingMethod()) { SetRoundingMethod(metodo); }
    ~MetodoArred() { SetRoundingMethod(m_anterior); }

private:
    int m_anterior;
};

struct CasoJuros {
    const char* principal;
    const char* taxaPercentual;
    bool mensal;
    const char* vencimento;
    const char* pagamento;
    int dias;
    const char* brutoInicio;  // the first digits of the unrounded amount
    const char* arredondado;
};

TFinCalcJuros Calculadora(const CasoJuros& caso)
{
    TFinCalcJuros calc;
    calc.ValorPrincipal = Dec(caso.principal);
    const TKxDecimal taxa = TFinCalcJuros::Percentual(Dec(caso.taxaPercentual));
    if (caso.mensal)
        calc.SetTaxaMensal(taxa);
    else
        calc.SetTaxaDiaria(taxa);
    calc.DtVencimento = Data(caso.vencimento);
    calc.SetDtPagamento(Data(caso.pagamento));
    return calc;
}

TEST(FinCalcJuros, TabelaDeCasos)
{
    MetodoArred metodo(1);
    const CasoJuros casos[] = {
        {"1000,00", "3", true, "10/03/2025", "19/03/2025", 10, "10.0451202", "10.05"},
        {"2500,00", "0,033", false, "01/06/2025", "01/07/2025", 31, "25.7020010", "25.70"},
        {"1234,56", "2", true, "01/01/2025", "15/02/2025", 46, "38.43333039", "38.43"},
        {"99.999.999,99", "10", true, "01/01/2025", "31/12/2025", 365, "236909237.6994", "236909237.70"},
        {"100,00", "0,005", false, "01/03/2025", "01/03/2025", 1, "0.005", "0.01"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.principal);
        TFinCalcJuros calc = Calculadora(caso);
        EXPECT_EQ(calc.QtdDias(), caso.dias);
        const TKxDecimal bruto = calc.CalculaJuros();
        EXPECT_TRUE(bruto.ToString().startsWith(QString::fromLatin1(caso.brutoInicio))) << bruto.ToString().toStdString();
        EXPECT_EQ(calc.GetValorJuros(), Dec(caso.arredondado));
        EXPECT_EQ(calc.GetValorJuros().Scale(), 2);
    }
}

TEST(FinCalcJuros, MetodoArredDoisNaoSobeMeioCentavo)
{
    MetodoArred metodo(2);
    TFinCalcJuros calc = Calculadora({"100,00", "0,005", false, "01/03/2025", "01/03/2025", 1, "", ""});
    EXPECT_EQ(calc.CalculaJuros(), Dec("0,005"));
    EXPECT_EQ(calc.GetValorJuros(), Dec("0,00"));
}

// A monthly rate's thirtieth cut to ten places loses about four reais on the
// big title of the table.
TEST(FinCalcJuros, TaxaDiariaDerivadaNaoECortada)
{
    MetodoArred metodo(1);
    TFinCalcJuros calc = Calculadora({"99.999.999,99", "10", true, "01/01/2025", "31/12/2025", 365, "", ""});
    TFinCalcJuros cortada;
    cortada.ValorPrincipal = Dec("99.999.999,99");
    cortada.SetTaxaDiaria(Dec("0,0033333333"));
    cortada.DtVencimento = Data("01/01/2025");
    cortada.SetDtPagamento(Data("31/12/2025"));
    EXPECT_EQ(cortada.GetValorJuros(), Dec("236909233,61"));
    EXPECT_EQ(calc.GetValorJuros(), Dec("236909237,70"));
}

// 3,00 at 5 % a month for one day is exactly half a cent: the thirtieth of
// the rate must not turn it into 0,00499...
TEST(FinCalcJuros, MeioCentavoExatoComTaxaMensal)
{
    MetodoArred metodo(1);
    TFinCalcJuros calc = Calculadora({"3,00", "5", true, "05/05/2025", "05/05/2025", 1, "", ""});
    EXPECT_EQ(calc.CalculaJuros(), Dec("0,005"));
    EXPECT_EQ(calc.GetValorJuros(), Dec("0,01"));
}

// Method 2 raises only above 0,55 of the last place; exactly 0,55 stays.
TEST(FinCalcJuros, EmpateExatoDoMetodoDois)
{
    MetodoArred metodo(2);
    // 0,0055 + a tail: above 0,55 of a cent, so method 2 raises it.
    TFinCalcJuros calc;
    calc.ValorPrincipal = Dec("1,10");
    calc.SetTaxaMensal(Dec("0,15"));  // daily 0,005: 1,10 × 0,005 = 0,0055 in one day
    calc.DtVencimento = Data("01/01/2025");
    calc.SetDtPagamento(Data("01/01/2025"));
    EXPECT_EQ(calc.GetValorJuros(), Dec("0,00"));  // exactly 0,0055: not above 0,55
    calc.SetDtPagamento(Data("02/01/2025"));        // two days: 0,011027...
    EXPECT_EQ(calc.GetValorJuros(), Dec("0,01"));
    calc.ValorPrincipal = Dec("1,1001");            // 0,0055005: above
    calc.SetDtPagamento(Data("01/01/2025"));
    EXPECT_EQ(calc.GetValorJuros(), Dec("0,01"));
}

TEST(FinCalcJuros, Periodo)
{
    struct Caso {
        const char* vencimento;
        const char* pagamento;
        int dias;
        int meses;
    };
    const Caso casos[] = {
        {"10/03/2025", "10/03/2025", 1, 1},
        {"19/03/2025", "10/03/2025", 10, 1},  // paid before the due date: the span is absolute
        {"01/01/2025", "31/01/2025", 31, 1},  // span 30: 30 / 30,4375 truncates to 0
        {"01/01/2025", "01/02/2025", 32, 2},  // span 31
        {"01/01/2025", "01/01/2026", 366, 12},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.pagamento);
        TFinCalcJuros calc;
        calc.DtVencimento = Data(caso.vencimento);
        calc.SetDtPagamento(Data(caso.pagamento));
        EXPECT_EQ(calc.QtdDias(), caso.dias);
        EXPECT_EQ(calc.QtdMeses(), caso.meses);
    }
}

TEST(FinCalcJuros, PagamentoAntesDoVencimentoAindaCobraJuros)
{
    MetodoArred metodo(1);
    TFinCalcJuros antes = Calculadora({"1000,00", "3", true, "19/03/2025", "10/03/2025", 10, "", ""});
    EXPECT_EQ(antes.GetValorJuros(), Dec("10,05"));
}

TEST(FinCalcJuros, TaxasSeguemUmMesDeTrintaDias)
{
    TFinCalcJuros calc;
    calc.SetTaxaMensal(Dec("0,03"));
    EXPECT_EQ(calc.TaxaDiaria(), Dec("0,001"));
    EXPECT_EQ(calc.TaxaMensal(), Dec("0,03"));
    // The same daily rate leaves the monthly one as it was given.
    calc.SetTaxaDiaria(Dec("0,001"));
    EXPECT_EQ(calc.TaxaMensal(), Dec("0,03"));
    calc.SetTaxaDiaria(Dec("0,002"));
    EXPECT_EQ(calc.TaxaMensal(), Dec("0,06"));
    EXPECT_EQ(TFinCalcJuros::Percentual(Dec("0,033")), Dec("0,00033"));
}

TEST(FinCalcJuros, EntradasSemJurosDaoZero)
{
    TFinCalcJuros semPrincipal = Calculadora({"0", "3", true, "01/01/2025", "31/01/2025", 31, "", ""});
    EXPECT_TRUE(semPrincipal.GetValorJuros().IsZero());
    TFinCalcJuros semTaxa = Calculadora({"500,00", "0", false, "01/01/2025", "31/01/2025", 31, "", ""});
    EXPECT_TRUE(semTaxa.GetValorJuros().IsZero());
    TFinCalcJuros negativa = Calculadora({"500,00", "-1", false, "01/01/2025", "31/01/2025", 31, "", ""});
    EXPECT_TRUE(negativa.GetValorJuros().IsZero());
}

TEST(FinCalcJuros, DataVaziaContaComoTrintaDeDezembroDe1899)
{
    MetodoArred metodo(1);
    TFinCalcJuros calc;
    calc.SetDtPagamento(QDate(1900, 1, 1));
    EXPECT_EQ(calc.QtdDias(), 3);
    // A title without a due date: more than a century of days, still exact.
    calc.ValorPrincipal = Dec("100");
    calc.SetTaxaDiaria(TFinCalcJuros::Percentual(Dec("0,001")));
    calc.SetDtPagamento(QDate(2025, 1, 1));
    EXPECT_EQ(calc.QtdDias(), 45659);
    EXPECT_EQ(calc.CalculaJuros(), Dec("57,8677888108579978"));
    EXPECT_EQ(calc.GetValorJuros(), Dec("57,87"));
}

// Decades of a large rate cannot be kept as money, and a payment date
// centuries away would hold the workstation: both refused, never wrapped round.
TEST(FinCalcJuros, JurosForaDoAlcanceSaoRecusados)
{
    const CasoJuros casos[] = {
        {"1000000,00", "10", false, "01/01/2000", "01/01/2025", 0, "", ""},
        {"99.999.999,99", "10", true, "01/01/2025", "01/01/2080", 0, "", ""},
        {"100,00", "0,001", false, "01/01/2025", "31/12/9999", 0, "", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.pagamento);
        TFinCalcJuros calc = Calculadora(caso);
        try {
            calc.GetValorJuros();
            ADD_FAILURE() << "sem recusa";
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.IsRefusal()) << e.Message().toStdString();
        }
    }
}

}  // namespace

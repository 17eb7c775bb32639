// The title core both receivables and payables post through: the kind a
// write-off takes by its value against the open balance, and the amounts
// worked out of a title's and a write-off's values.
#include "titulo.h"

#include <gtest/gtest.h>

namespace {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal d;
    EXPECT_TRUE(TKxDecimal::TryParse(QString::fromLatin1(texto), &d)) << texto;
    return d;
}

TEST(TituloTest, WriteOffKindComparesCutCents)
{
    struct Caso {
        const char* numero;
        const char* bruto;
        const char* saldo;
        TSituacaoTitulo tipo;
    };
    const Caso casos[] = {
        {"DOC", "100.00", "100.00", TSituacaoTitulo::BaixaTotal},
        {"DOC", "99.99", "100.00", TSituacaoTitulo::BaixaParcial},
        // Both cut, not rounded, to cents: 99.999 pays a balance of 99.9999.
        {"DOC", "99.999", "99.9999", TSituacaoTitulo::BaixaTotal},
        {"DOC", "99.989", "99.9999", TSituacaoTitulo::BaixaParcial},
        {"DOC", "150.00", "100.00", TSituacaoTitulo::BaixaTotal},
        // The renegotiation's document decides whatever the value.
        {"RENEGOCIADO", "1.00", "100.00", TSituacaoTitulo::Renegociado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.numero) + " " + c.bruto + " " + c.saldo);
        titulo::TValoresBaixa baixa;
        baixa.Numero = QString::fromLatin1(c.numero);
        baixa.Bruto = Dec(c.bruto);
        EXPECT_EQ(titulo::TipoBaixa(baixa, Dec(c.saldo)), c.tipo);
    }
}

TEST(TituloTest, AmountsOfTitleAndWriteOff)
{
    titulo::TValoresTitulo t;
    t.Parcela = Dec("1000.00");
    t.Juros = Dec("12.34");
    t.Multa = Dec("20.00");
    t.OutrosAcres = Dec("0.66");
    t.Desconto = Dec("5.00");
    t.Abatimento = Dec("3.00");
    t.OutrasDeduc = Dec("2.00");
    t.BrutoLiquidado = Dec("500.00");
    EXPECT_EQ(t.ValorLiquido(), Dec("1023.00"));
    EXPECT_EQ(t.Saldo(), Dec("523.00"));
    // More taken than owed leaves nothing open, never a negative balance.
    t.BrutoLiquidado = Dec("1100.00");
    EXPECT_EQ(t.Saldo(), Dec("0"));

    titulo::TValoresBaixa b;
    b.Bruto = Dec("100.00");
    b.Juros = Dec("1.50");
    b.Multa = Dec("2.00");
    b.Desconto = Dec("0.50");
    b.Adiantamento = Dec("30.00");
    // The advance used is a deduction of what the write-off moves.
    EXPECT_EQ(b.ValorLiquido(), Dec("73.00"));
}

TEST(TituloTest, FormsWithoutMovement)
{
    for (int tipo : {140, 141, 143, 145, 155})
        EXPECT_TRUE(titulo::SemMovimento(tipo)) << tipo;
    for (int tipo : {10, 40, 60, 132, 160, 170, 180})
        EXPECT_FALSE(titulo::SemMovimento(tipo)) << tipo;
}

} // namespace

// The stock analysis over average-cost ledger rows written straight into the
// table: opening, entries and exits of the period, recorded closing value,
// the difference filter and the group totals.
#include "estoqueanalisehandle.h"

#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Every fixture date falls in 2026, so the March period analysed below takes the February rows as
// the opening position.
QDate Dia(int mes, int dia) { return QDate(2026, mes, dia); }

// Group 901: A (opening 10 worth 100, in 10 at 2.50, out 4 at 3.00, closing
// recorded 112.50) and B (never moved). Group 902: C (opening 5 worth 50, in 5
// at 10, closing 100: consistent).
class EstoqueAnaliseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session company is set before any row goes in; every ledger row written by Linha
        // also carries company 1.
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (901, 'FERRAGENS')",
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (902, 'TINTAS')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES ('A', 'PARAFUSO', 901)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES ('B', 'PORCA', 901)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES ('C', 'VERNIZ', 902)",
        });
        // Each call gives the movement and the running totals after it: A's March entry of 10 at
        // 2.50 takes it from 10 worth 100 to 20 worth 125, and the exit of 4 leaves 16 recorded at
        // 112.50.
        Linha("A", Dia(2, 20), "CO", "10", "10", "10", "100");
        Linha("A", Dia(3, 5), "CO", "10", "2.50", "20", "125");
        Linha("A", Dia(3, 9), "VE", "4", "3.00", "16", "112.50");
        Linha("C", Dia(2, 1), "CO", "5", "10", "5", "50");
        Linha("C", Dia(3, 3), "CO", "5", "10", "10", "100");
    }

    // Numbers arrive as text and are cast inside the statement, so each lands exactly at its
    // column's scale (6 places for quantities, 4 for values) without going through floating point.
    // The key comes from the FATPRECOMEDIO generator and every row is of table type PERM.
    void Linha(const char* produto, const QDate& dia, const char* tipo, const char* qtde, const char* unit,
               const char* qtdeTotal, const char* total)
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, "
                                   "TIPOTABELA, QTDE, PRECOUNIT, QTDETOTAL, CUSTOMEDIOTOTAL) VALUES "
                                   "(GEN_ID(FATPRECOMEDIO, 1), :P, 1, :T, :D, 'PERM', CAST(:Q AS NUMERIC(18,6)), "
                                   "CAST(:U AS NUMERIC(18,4)), CAST(:QT AS NUMERIC(18,6)), "
                                   "CAST(:VT AS NUMERIC(18,4)))"),
                    {{"P", QString::fromLatin1(produto)}, {"T", QString::fromLatin1(tipo)}, {"D", dia},
                     {"Q", QString::fromLatin1(qtde)}, {"U", QString::fromLatin1(unit)},
                     {"QT", QString::fromLatin1(qtdeTotal)}, {"VT", QString::fromLatin1(total)}});
    }

    TKxTestDatabase m_db;
};

// Joins the product keys in the order the analysis returns them, so the expected strings also
// check that order; an empty list gives an empty string.
QString Produtos(const QVector<TEstoqueAnaliseHandle::TProduto>& produtos)
{
    QStringList s;
    for (const auto& p : produtos)
        s << p.fk_produto;
    return s.join(',');
}

TEST_F(EstoqueAnaliseTest, DiferencaEntreCalculadoERegistrado)
{
    TEstoqueAnaliseHandle analise;
    // Worked through for A: 100 at opening, plus 10 × 2.50 = 25 in, minus 4 × 3.00 = 12 out, gives
    // 113 calculated against 112.50 recorded, a difference of 0.50 against a minimum of zero.
    analise.Analisar(1, 901, 902, false, TKxDecimal(0, 4), Dia(3, 1), Dia(3, 31));
    // B never moved and C adds up: only A is listed.
    ASSERT_EQ(Produtos(analise.Produtos()), "A");
    const auto a = analise.Produtos()[0];
    EXPECT_EQ(a.VlrAnterior.ToString(), "100.0000");
    EXPECT_EQ(a.VlrEntrada.ToString(), "25.0000");
    EXPECT_EQ(a.VlrSaida.ToString(), "12.0000");
    EXPECT_EQ(a.VlrFinalCalc.ToString(), "113.0000");
    EXPECT_EQ(a.VlrFinal.ToString(), "112.5000");
    EXPECT_EQ(a.VlrDifFinal.ToString(), "0.5000");
    EXPECT_EQ(a.QtdFinal.ToString(), "16.0000");
    // Only group 901 keeps a listed product, so it carries A's 0.50 alone and group 902 drops out
    // together with C.
    ASSERT_EQ(analise.Grupos().size(), 1);
    EXPECT_EQ(analise.Grupos()[0].fk_grupoProd, 901);
    EXPECT_EQ(analise.Grupos()[0].VlrDifFinal.ToString(), "0.5000");
}

TEST_F(EstoqueAnaliseTest, FiltroDeDiferenca)
{
    // Each case pairs the show-all flag and the minimum difference with the products and groups
    // expected, in returned order.
    struct Caso {
        bool mostrarTodos;
        const char* minima;
        const char* produtos;
        const char* grupos;
    } casos[] = {
        {true, "0", "A,B,C", "901,902"},
        {false, "0", "A", "901"},
        {true, "0.5", "A", "901"},
        {true, "0.51", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.minima);
        TKxDecimal minima;
        // The case text is parsed into the minimum; every case text here is a valid number.
        TKxDecimal::TryParse(QString::fromLatin1(c.minima), &minima);
        TEstoqueAnaliseHandle analise;
        // With show-all off, B and C, whose differences are zero, go; the minimum still applies
        // when show-all is on: 0.5 keeps A, whose difference is exactly 0.5, and 0.51 removes it,
        // leaving no product and no group.
        analise.Analisar(1, 901, 902, c.mostrarTodos, minima, Dia(3, 1), Dia(3, 31));
        EXPECT_EQ(Produtos(analise.Produtos()), c.produtos);
        QStringList grupos;
        for (const auto& g : analise.Grupos())
            grupos << QString::number(g.fk_grupoProd);
        EXPECT_EQ(grupos.join(','), c.grupos);
    }
}

TEST_F(EstoqueAnaliseTest, SegundaAnaliseRefazAsTabelas)
{
    TEstoqueAnaliseHandle analise;
    // The same analysis twice on one object must rebuild its results rather than append to them,
    // so the counts match a single run.
    analise.Analisar(1, 901, 902, true, TKxDecimal(0, 4), Dia(3, 1), Dia(3, 31));
    analise.Analisar(1, 901, 902, true, TKxDecimal(0, 4), Dia(3, 1), Dia(3, 31));
    EXPECT_EQ(Produtos(analise.Produtos()), "A,B,C");
    EXPECT_EQ(analise.Produtos()[0].VlrEntrada.ToString(), "25.0000");
    EXPECT_EQ(analise.Grupos().size(), 2);
    // The three movements are A's two March rows and C's one; the February rows fall before the
    // period.
    EXPECT_EQ(analise.Movimentos().size(), 3);
    // Narrowing the group range to 902 alone must drop A, B and A's movements left from the
    // previous run.
    analise.Analisar(1, 902, 902, true, TKxDecimal(0, 4), Dia(3, 1), Dia(3, 31));
    EXPECT_EQ(Produtos(analise.Produtos()), "C");
    EXPECT_EQ(analise.Movimentos().size(), 1);
}

} // namespace

// Royalties: the arithmetic of a row, the working set folded per licensor
// and product, the licensors register, the processed-period overlap and the
// dollar rate.
#include "royaltieshandle.h"
#include "royaltiesinfobufferhandle.h"

#include "fintestes.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "royaltiestestes.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace royalties_test {

using fintestes::Dec;
using fintestes::Txt;

// Each test gets a fresh test database with the helpers' session and registers, which supply
// licensors 80 and 81, their products and the payment conditions.
class RoyaltiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        royaltiestestes::Cadastros(m_db);
    }
    TKxTestDatabase m_db;
};

TEST(RoyaltiesCalculo, DeductionsNetAndRoyalty)
{
    struct Caso {
        // Inputs are the sale value, that value times the ICMS rate, the COFINS and PIS rates in
        // percent and the royalty percent; the rest are the expected results as text.
        const char *base, *baseIcms, *cofins, *pis, *perc;
        const char *icms, *vcofins, *vpis, *liquido, *royalty;
    };
    // The fourth case: ICMS 399.96/100 = 4.00, COFINS 3% of 33.33 = 1.00, PIS 0.65% = 0.22, net
    // 33.33 - 4.00 - 1.00 - 0.22 = 28.11 and royalty 2.5% of 28.11 = 0.70; a zero value gives
    // zeros whatever the rates.
    const Caso casos[] = {
        // 1000,00 at ICMS 18 %, COFINS 7,6 %, PIS 1,65 %, royalty 10 %.
        {"1000.00", "18000.00", "7.6", "1.65", "10", "180.00", "76.00", "16.50", "727.50", "72.75"},
        {"100.00", "0", "0", "0", "5", "0.00", "0.00", "0.00", "100.00", "5.00"},
        {"0", "0", "7.6", "1.65", "10", "0.00", "0.00", "0.00", "0.00", "0.00"},
        {"33.33", "399.96", "3", "0.65", "2.5", "4.00", "1.00", "0.22", "28.11", "0.70"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.base);
        const auto r = TRoyaltiesHandle::Calcula(Dec(c.base), Dec(c.baseIcms), Dec(c.cofins), Dec(c.pis), Dec(c.perc));
        EXPECT_EQ(Txt(r.icms), QString::fromLatin1(c.icms));
        EXPECT_EQ(Txt(r.cofins), QString::fromLatin1(c.vcofins));
        EXPECT_EQ(Txt(r.pis), QString::fromLatin1(c.vpis));
        EXPECT_EQ(Txt(r.totalliquido), QString::fromLatin1(c.liquido));
        EXPECT_EQ(Txt(r.vlroyalties), QString::fromLatin1(c.royalty));
    }
}

TEST_F(RoyaltiesTest, WorkingSetFoldsDescriptionsAndKeepsLicensorsApart)
{
    const QDate dia(2026, 3, 10);
    // Notes 501 and 502 sell P1 under different descriptions and fold into one row of 3 units and
    // 1000.00, whose royalty 72.75 matches the first Calcula case.
    royaltiestestes::Nota(m_db, 501, dia, "P1", "LIVRO A", "2", "600.00", "18");
    royaltiestestes::Nota(m_db, 502, dia, "P1", "LIVRO A - CAPA DURA", "1", "400.00", "18");
    // P2's 400.00 at 0% ICMS yields a row for each of its two licensors.
    royaltiestestes::Nota(m_db, 503, dia, "P2", "REVISTA", "4", "100.00", "0");
    // A return, a note not issued and a sale outside the period count nothing.
    royaltiestestes::Nota(m_db, 504, dia, "P1", "LIVRO A", "9", "900.00", "18", 9102);
    royaltiestestes::Nota(m_db, 505, dia, "P1", "LIVRO A", "9", "900.00", "18", 9101, 1);
    royaltiestestes::Nota(m_db, 506, dia.addDays(40), "P1", "LIVRO A", "9", "900.00", "18");

    // Three rows only: the last three notes added nothing to P1's 3 units.
    const auto linhas = TRoyaltiesHandle::CarregaRoyalties('T', QDate(2026, 3, 1), QDate(2026, 3, 31), 1, 0);
    ASSERT_EQ(linhas.size(), 3);
    // Ordered by licensor and product; P2 licensed twice gives a row to each.
    EXPECT_EQ(linhas[0].fk_clifor * 1000 + linhas[1].fk_clifor, 80080);
    EXPECT_EQ(linhas[0].fk_produto, QStringLiteral("P1"));
    EXPECT_EQ(linhas[0].quantidade, 3);
    EXPECT_EQ(Txt(linhas[0].totalbruto), QStringLiteral("1000.00"));
    EXPECT_EQ(Txt(linhas[0].vlroyalties), QStringLiteral("72.75"));
    EXPECT_EQ(linhas[1].fk_produto, QStringLiteral("P2"));
    EXPECT_EQ(Txt(linhas[1].vlroyalties), QStringLiteral("5.00"));
    EXPECT_EQ(linhas[2].fk_clifor, 81);
    EXPECT_EQ(Txt(linhas[2].vlroyalties), QStringLiteral("2.00"));

    // Filtering on licensor 81 leaves only its P2 row; 0 in the same place returned all three.
    EXPECT_EQ(TRoyaltiesHandle::CarregaRoyalties('T', QDate(2026, 3, 1), QDate(2026, 3, 31), 1, 81).size(), 1);
}

TEST_F(RoyaltiesTest, LicensorsRegister)
{
    // A product twice for one licensor is refused, under another accepted.
    EXPECT_TRUE(TRoyaltiesInfoBufferHandle::ProdutoCadastrado(80, QStringLiteral("P1")));
    EXPECT_FALSE(TRoyaltiesInfoBufferHandle::ProdutoCadastrado(81, QStringLiteral("P1")));
    EXPECT_ANY_THROW(m_db.Execute({"INSERT INTO PRODUTOROYALTIES (PK_PRODUTOROYALTIES, FK_PRODUTO, FK_CLIFOR) "
                                   "VALUES (9, 'P1', 80)"}));

    // A licensor with products stays.
    EXPECT_EQ(fintestes::MensagemDe([] { TRoyaltiesInfoBufferHandle::ExcluiLicenciador(80); }),
              QStringLiteral("-Para excluir o licenciador, não deve haver produtos associados a ele."));
    // The refusal leaves both registered licensors.
    EXPECT_EQ(fintestes::Coluna(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ROYALTIESFORNECEDORES")),
              QStringLiteral("2"));

    // Three chosen suppliers are saved one by one, each with its condition.
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (82, 'A', 'D')",
                  "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (83, 'B', 'D')",
                  "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (84, 'C', 'D')"});
    // A payment condition of 0 is refused.
    EXPECT_EQ(fintestes::MensagemDe([] { TRoyaltiesInfoBufferHandle::GravaLicenciador(82, 0); }),
              QStringLiteral("-Condição de Pagamento é uma informação obrigatória."));
    // Three new licensors with the first condition take the count from 2 to 5.
    for (qint64 fornecedor : {82, 83, 84})
        TRoyaltiesInfoBufferHandle::GravaLicenciador(fornecedor, TRoyaltiesInfoBufferHandle::PrimeiraCondPagto());
    TRoyaltiesInfoBufferHandle::GravaLicenciador(82, 7);  // saved again: the same row
    // Saving 82 again with condition 7 leaves the count at 5, so it rewrote its row.
    EXPECT_EQ(fintestes::Coluna(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ROYALTIESFORNECEDORES")),
              QStringLiteral("5"));
    // Deleting 84, which has no products, drops the count to 4.
    TRoyaltiesInfoBufferHandle::ExcluiLicenciador(84);
    EXPECT_EQ(fintestes::Coluna(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ROYALTIESFORNECEDORES")),
              QStringLiteral("4"));

    // Without any payment condition, adding is refused.
    m_db.Execute({"DELETE FROM ROYALTIESFORNECEDORES", "DELETE FROM FATPARCCONDPAGTO", "DELETE FROM FATCONDPAGTO"});
    // With the condition tables emptied, the first condition is 0, the value GravaLicenciador
    // refuses.
    EXPECT_EQ(TRoyaltiesInfoBufferHandle::PrimeiraCondPagto(), 0);
}

// A logged period lying inside the new one was no conflict, so a period
// could be turned into titles twice.
TEST_F(RoyaltiesTest, AnyOverlapWithALoggedPeriodConflicts)
{
    // A title and one log entry for licensor 80 covering 10 to 20 March.
    m_db.Execute({"INSERT INTO FINCPAG (PK_CPAG, FK_CLIFOR, FK_EMPRESAS, VALORPARCELA) VALUES (1, 80, 1, 10)",
                  "INSERT INTO LOGFINCPAGROY (PK_LOGFINCPAGROY, FK_USUARIO, FK_CPAG, DATA_INICIO, DATA_FIM) "
                  "VALUES (1, 1, 1, '2026-03-10', '2026-03-20')"});
    struct Caso {
        const char* nome;
        QDate de, ate;
        qint64 licenciador;
        bool conflito;
    };
    // Both ends count: a new period ending on the 10th conflicts and one starting on the 21st does
    // not; licensor 0 is checked against every licensor's log.
    const Caso casos[] = {
        {"logged inside the new", {2026, 3, 1}, {2026, 3, 31}, 80, true},
        {"new inside the logged", {2026, 3, 12}, {2026, 3, 15}, 80, true},
        {"overlapping the start", {2026, 3, 1}, {2026, 3, 10}, 80, true},
        {"overlapping the end", {2026, 3, 20}, {2026, 3, 25}, 80, true},
        {"the day after", {2026, 3, 21}, {2026, 3, 31}, 80, false},
        {"another licensor", {2026, 3, 1}, {2026, 3, 31}, 81, false},
        {"every licensor", {2026, 3, 1}, {2026, 3, 31}, 0, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(!TRoyaltiesHandle::PeriodosProcessados(c.de, c.ate, c.licenciador).isEmpty(), c.conflito);
    }
    // The message lists each conflicting logged period as dd/MM/yyyy-dd/MM/yyyy after the heading.
    EXPECT_EQ(TRoyaltiesHandle::MensagemPeriodos(TRoyaltiesHandle::PeriodosProcessados({2026, 3, 1}, {2026, 3, 31}, 80)),
              QStringLiteral("Período já processado - \n\r - 10/03/2026-20/03/2026\n\r"));
    // The last processed date is the logged end; with no log the date is invalid.
    EXPECT_EQ(TRoyaltiesHandle::UltimoPeriodoProcessado(80), QDate(2026, 3, 20));
    EXPECT_FALSE(TRoyaltiesHandle::UltimoPeriodoProcessado(81).isValid());
}

// A dollar rate of 0 divided by zero in the report.
TEST(RoyaltiesDolar, RateMustBeAboveZero)
{
    // Zero and negative rates get the same message; the positive 5.25 passes.
    for (const char* taxa : {"0", "-1"})
        EXPECT_EQ(fintestes::MensagemDe([&] { TRoyaltiesHandle::ValidaDolar(Dec(taxa)); }),
                  QStringLiteral("-Dolar é uma informação obrigatória."));
    EXPECT_NO_THROW(TRoyaltiesHandle::ValidaDolar(Dec("5.25")));
}

}  // namespace royalties_test

// Stock revaluations: a product turned into another by a factor, or revalued
// in place at a new unit cost, each document in one transaction.
#include "reavaliacaoestq.h"
#include "reavaliacaohandle.h"

#include "empresa.h"
#include "estoque.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "movestoquedao.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Lets googletest print a QString from a failed EXPECT_EQ as quoted text; it is declared at global
// scope, where lookup for a QString argument finds it.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// Decimals are built from text so that values such as 0.01 stay exact.
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// The processing date is later than the opening entry of 2026-01-02, so balances and average costs
// read at this date include it.
const QDate kData(2026, 3, 10);

// Places 1 and 2 of company 1; A (UN) holds 10 at 1 at cost 10; B (KG) and C
// (UN) hold nothing.
class ReavaliacaoTest : public ::testing::Test {
public:
    // One item of a revaluation document. TipoFator 0 multiplies the quantity by Fator and 1
    // divides it: with factor 1000, a quantity of 10 becomes 10000 or 0.01. Custo ends up as the
    // destination's average cost.
    struct Linha {
        const char* Origem;
        int LocalOrigem;
        const char* Quantidade;
        const char* Destino;
        int LocalDestino;
        const char* Fator;
        int TipoFator;
        const char* Custo;
    };

protected:
    // The company and its commercial preferences are loaded first. Then the opening entry 9001 and
    // its average price are written in one committed transaction. DOCUMENTO stays null on that
    // entry, so Movimentos lists only the rows that processing adds.
    void SetUp() override
    {
        m_db.Execute({"INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'L1', 1)",
                      "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'L2', 1)",
                      "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('A', 'A', 'UN')",
                      "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('B', 'B', 'KG')",
                      "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('C', 'C', 'UN')"});
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        TKxTransacao transacao;
        kxsql::Exec(GetDefaultConnection(),
                    "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
                    "TIPOLANCAMENTO, VLRUNITPRODUTO) VALUES (9001, 1, 'A', '2026-01-02 08:00:00', 10, 'E', 10)");
        // Records the average cost of A from movement 9001 (10 units at 10), which CustoMedio
        // reads back.
        TMovEstoqueDAO::ExecutaPrecoMedio(1, 0, QDate(2026, 1, 2), 0, 0, QStringLiteral("A"), QStringLiteral("CO"),
                                          Dec("10"), Dec("10"), 9001);
        transacao.Commit();
    }

    // Each call adds a header keyed by the incremented m_ultimo, and items keyed m_ultimo*10 plus
    // the item's index. Document 1 thus gets items 10 and 11, and document 2 gets items 20 and 21.
    // Quantities, factors and costs go into the text unquoted, as numeric literals.
    int Documento(const QVector<Linha>& linhas)
    {
        QStringList sql{QStringLiteral("INSERT INTO REAVALIACAOESTQ (PK_REAVALIACAO, DATAGERACAO) VALUES (%1, "
                                       "CURRENT_TIMESTAMP)")
                            .arg(++m_ultimo)};
        int item = 0;
        for (const Linha& l : linhas)
            sql << QStringLiteral("INSERT INTO REAVALIACAOESTQITEM (PK_REAVALIACAOITEM, FK_REAVALIACAO, FK_PRODORIGEM, "
                                  "FK_LOCALORIGEM, QTDEPROCESSADA, FK_PRODDESTINO, FK_LOCALDESTINO, FATORCONV, "
                                  "TIPOFATOR, CUSTOUNITCALC) VALUES (%1, %2, '%3', %4, %5, '%6', %7, %8, %9, %10)")
                       .arg(m_ultimo * 10 + item++)
                       .arg(m_ultimo)
                       .arg(QLatin1String(l.Origem))
                       .arg(l.LocalOrigem)
                       .arg(QLatin1String(l.Quantidade), QLatin1String(l.Destino))
                       .arg(l.LocalDestino)
                       .arg(QLatin1String(l.Fator))
                       .arg(l.TipoFator)
                       .arg(QLatin1String(l.Custo));
        m_db.Execute(sql);
        return m_ultimo;
    }

    // Lists only rows with DOCUMENTO set, in key order, as "place product unit +in -out type".
    // Text fields are trimmed of padding and quantities are cast to double, so 10000 and 0.01
    // print as written, for example "2 B KG +10000 -0 E".
    static QString Movimentos()
    {
        QStringList linhas;
        for (const kxsql::TRow& r : kxsql::Select(
                 GetDefaultConnection(),
                 "SELECT FK_LOCALESTOQUE, FK_PRODUTO, FK_UNIDADEFISICA, CAST(QUANTENTRADA AS DOUBLE PRECISION), "
                 "CAST(QUANTSAIDA AS DOUBLE PRECISION), TIPOLANCAMENTO FROM FATMOVESTOQUE WHERE DOCUMENTO IS NOT NULL "
                 "ORDER BY PK_MOVESTOQUE"))
            linhas << QStringLiteral("%1 %2 %3 +%4 -%5 %6")
                          .arg(kxsql::Text(r[0]), kxsql::Text(r[1]).trimmed(), kxsql::Text(r[2]).trimmed())
                          .arg(r[3].toDouble())
                          .arg(r[4].toDouble())
                          .arg(kxsql::Text(r[5]));
        return linhas.join(QStringLiteral(" | "));
    }

    TKxTestDatabase m_db;
    // The last document key handed out; it starts at 0 for each test, since each test gets a new
    // fixture.
    int m_ultimo = 0;
};

struct CasoReavaliacao {
    const char* Nome;
    ReavaliacaoTest::Linha L;
    const char* Movimentos;
    const char* SaldoDestino;
    const char* CustoDestino;
};

class ReavaliacaoLinhaTest : public ReavaliacaoTest, public ::testing::WithParamInterface<CasoReavaliacao> {};

TEST_P(ReavaliacaoLinhaTest, MovesTheConvertedQuantityAtItsCost)
{
    const CasoReavaliacao& caso = GetParam();
    // Captures the message boxes that Processar shows, so the last one can be checked without a
    // user.
    TKxScriptedMessageSink caixas;
    const int chave = Documento({caso.L});
    TReavaliacaoHandle::Processar(chave, kData);
    EXPECT_EQ(Movimentos(), QString::fromLatin1(caso.Movimentos));
    EXPECT_EQ(TEstoque::SaldoProduto(QLatin1String(caso.L.Destino), caso.L.LocalDestino, kData),
              Dec(caso.SaldoDestino));
    EXPECT_EQ(TEstoque::CustoMedio(1, QLatin1String(caso.L.Destino), kData), Dec(caso.CustoDestino));
    EXPECT_EQ(caixas.Last().Text, QStringLiteral("Processamento concluído com sucesso."));
    // Processed: the document no longer changes.
    TReavaliacaoEstq documento;
    ASSERT_TRUE(documento.LoadByPk(chave));
    EXPECT_FALSE(documento.IsFieldNull(TReavaliacaoEstq::Dataproc));
    EXPECT_THROW(documento.Edit(), EKxError);
    EXPECT_THROW(TReavaliacaoHandle::Processar(chave, kData), EKxError);
}

// The origin's value is kept: 10 units at 10 make 100, so 10000 of B at 0.01 and 0.01 of C at
// 10000 each make 100 again. The same-product case takes 10 out and puts 10 back at the new cost
// 12. Each case is named by its index because the descriptions hold spaces.
INSTANTIATE_TEST_SUITE_P(
    Casos, ReavaliacaoLinhaTest,
    ::testing::Values(
        CasoReavaliacao{"same product revalued in place", {"A", 1, "10", "A", 1, "1", 0, "12"},
                        "1 A UN +0 -10 S | 1 A UN +10 -0 E", "10", "12"},
        CasoReavaliacao{"multiplied by 1000", {"A", 1, "10", "B", 2, "1000", 0, "0.01"},
                        "1 A UN +0 -10 S | 2 B KG +10000 -0 E", "10000", "0.01"},
        CasoReavaliacao{"divided by 1000", {"A", 1, "10", "C", 2, "1000", 1, "10000"},
                        "1 A UN +0 -10 S | 2 C UN +0.01 -0 E", "0.01", "10000"}),
    [](const ::testing::TestParamInfo<CasoReavaliacao>& info) { return std::to_string(info.index); });

// Moving 4 to B and then 7 to C asks for 11 of the 10 in stock, so the second line fails after the
// first could already have moved. The checks below show that no move, no average price of B and no
// DATAPROC survive.
TEST_F(ReavaliacaoTest, ASecondLineShortOfStockKeepsNothingOfTheFirst)
{
    const int chave = Documento({{"A", 1, "4", "B", 2, "1", 0, "10"}, {"A", 1, "7", "C", 2, "1", 0, "10"}});
    TKxScriptedMessageSink caixas;
    try {
        TReavaliacaoHandle::Processar(chave, kData);
        FAIL() << "processed without stock";
    } catch (const EKxError& erro) {
        EXPECT_EQ(erro.Message(), QStringLiteral("-A - Sem saldo disponível para processamento."));
    }
    EXPECT_EQ(Movimentos(), QString());
    EXPECT_TRUE(kxsql::Select(GetDefaultConnection(), "SELECT 1 FROM FATPRECOMEDIO WHERE FK_PRODUTO = 'B'").isEmpty());
    EXPECT_TRUE(kxsql::Select(GetDefaultConnection(),
                              "SELECT 1 FROM REAVALIACAOESTQ WHERE DATAPROC IS NOT NULL")
                    .isEmpty());
}

// Taking 4 of A's 10 in place asks a question. No refuses and moves nothing; Yes processes the
// whole 10, out and back in at cost 12, not the 4 on the line.
TEST_F(ReavaliacaoTest, ASameProductLineMustTakeTheWholeBalance)
{
    const int chave = Documento({{"A", 1, "4", "A", 1, "1", 0, "12"}});
    {
        // The inner braces end this sink before the one answering Yes is made.
        TKxScriptedMessageSink caixas{IDNO};
        EXPECT_THROW(TReavaliacaoHandle::Processar(chave, kData), EKxError);
        EXPECT_EQ(Movimentos(), QString());
    }
    TKxScriptedMessageSink caixas{IDYES};
    TReavaliacaoHandle::Processar(chave, kData);
    EXPECT_EQ(Movimentos(), QStringLiteral("1 A UN +0 -10 S | 1 A UN +10 -0 E"));
    EXPECT_EQ(TEstoque::CustoMedio(1, QStringLiteral("A"), kData), Dec("12"));
}

// The value 5×10 = 50 is kept while the 10 becomes 20 destination units with factor 2 multiplying,
// so each costs 2.5. A given unit cost of 3 makes the total 20×3 = 60 instead. A zero factor, or
// an empty second value with the dividing type, gives false.
TEST(ReavaliacaoCalculoTest, TheProposalKeepsTheOriginsValue)
{
    TReavaliacaoHandle::TCalculo calculo;
    ASSERT_TRUE(TReavaliacaoHandle::Calcula(Dec("5"), Dec("10"), Dec("2"), 0, TKxDecimal(), calculo));
    EXPECT_EQ(calculo.QuantidadeDestino, Dec("20"));
    EXPECT_EQ(calculo.CustoUnitario, Dec("2.5"));
    EXPECT_EQ(calculo.Total, Dec("50"));
    ASSERT_TRUE(TReavaliacaoHandle::Calcula(Dec("5"), Dec("10"), Dec("2"), 0, Dec("3"), calculo));
    EXPECT_EQ(calculo.Total, Dec("60"));
    EXPECT_FALSE(TReavaliacaoHandle::Calcula(Dec("5"), Dec("10"), Dec("0"), 0, TKxDecimal(), calculo));
    EXPECT_FALSE(TReavaliacaoHandle::Calcula(Dec("5"), TKxDecimal(), Dec("2"), 1, TKxDecimal(), calculo));
}

}  // namespace

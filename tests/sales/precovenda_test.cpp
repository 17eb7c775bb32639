// The sale price rule of services and contracts, the instalments of a payment
// condition, and the price data module's adjustment, copy and history, on a
// real database.
#include "dmfat.h"
#include "dmprecos.h"
#include "parcelascondpagto.h"
#include "precovenda.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// gtest prints a failing value through a PrintTo overload it can find for that type. This one
// shows a QString as quoted text, such as "P1", instead of raw bytes.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Builds a decimal from a literal written with a dot. Dots become commas before parsing, so
// "55.55" is parsed as "55,55". The TryParse result is ignored, so text that does not parse leaves
// the value as it was constructed.
TKxDecimal D(const char* text)
{
    TKxDecimal value;
    TKxDecimal::TryParse(QString::fromLatin1(text).replace(QLatin1Char('.'), QLatin1Char(',')), &value);
    return value;
}

// Gives the decimal's text form to the failure messages streamed after EXPECT_EQ, so a wrong price
// shows its actual value.
std::string Texto(const TKxDecimal& value) { return value.ToString().toStdString(); }

// Rows of a query as "a|b|c" lines.
QStringList Linhas(const QString& sql)
{
    // Walks the whole result from First to Eof, so rows come out in query order. Callers that
    // compare whole lists put ORDER BY in the SQL.
    std::unique_ptr<TKxDataSet> q = OpenSQL(sql);
    QStringList linhas;
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList campos;
        for (int i = 0; i < q->FieldCount(); ++i) {
            TKxField* f = q->Fields(i);
            // Each value is trimmed so stray surrounding spaces stay out of the comparison. A null
            // field becomes the word null, as in "1|null|P1|..." in the history test.
            campos << (f->IsNull() ? QStringLiteral("null") : f->AsString().trimmed());
        }
        linhas << campos.join(QLatin1Char('|'));
    }
    return linhas;
}

// ---------------------------------------------------------------------------
// Sale price rule

// Table 1 in index REAL, table 2 in "REAL1" (a code longer than client prices
// keep). Client 50 has its own price of P1 (80,00 in REAL) and of P3 (70,00 in
// DOLAR). List prices of table 1: P1 100, P2 100, P3 50; of table 2: P1 120.
// Promotion 1 (whole first half of 2026, table 1): P1 10 % from 0 units, P2
// 95,00 from 10 units and 20 % from 50. Promotion 2 (ended 28/02/2026, table
// 1): P3 50 % from 0. Condition 1 without interest, 2 with 5 %.
class PrecoVendaTest : public ::testing::Test {
protected:
    // Every test starts from these rows. Table 1 uses UPDATE OR INSERT ... MATCHING, so it works
    // whether or not a row with key 1 is already present. The other rows are plain inserts.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (50, 'CLIENTE COM PRECO')",
            "UPDATE OR INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO) VALUES (1, 'REAL', 'VAREJO') MATCHING (PK_TABPRECO)",
            "INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO) VALUES (2, 'REAL1', 'ATACADO')",
            "INSERT INTO FATPRECOCLIENTE (PK_PRECOCLIENTE, FK_CLIFOR, FK_PRODUTO, FK_INDICE, VALOR) "
            "VALUES (1, 50, 'P1', 'REAL', 80)",
            "INSERT INTO FATPRECOCLIENTE (PK_PRECOCLIENTE, FK_CLIFOR, FK_PRODUTO, FK_INDICE, VALOR) "
            "VALUES (2, 50, 'P3', 'DOLAR', 70)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (1, 1, 'P1', 100)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (2, 1, 'P2', 100)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (3, 1, 'P3', 50)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (4, 2, 'P1', 120)",
            "INSERT INTO FATTABPROMOCAO (PK_TABPROMOCAO, DESCRICAO, DATAINICIO, DATATERMINO) "
            "VALUES (1, 'SEMESTRE', '2026-01-01', '2026-06-30')",
            "INSERT INTO FATTABPROMOCAO (PK_TABPROMOCAO, DESCRICAO, DATAINICIO, DATATERMINO) "
            "VALUES (2, 'CARNAVAL', '2026-02-01', '2026-02-28')",
            "INSERT INTO FATTABPROMADJ (PK_TABPROMADJ, FK_TABPRECO, FK_TABPROMOCAO) VALUES (1, 1, 1)",
            "INSERT INTO FATTABPROMADJ (PK_TABPROMADJ, FK_TABPRECO, FK_TABPROMOCAO) VALUES (2, 1, 2)",
            "INSERT INTO FATPRECOPROMPROD (PK_PRECOPROMPROD, FK_TABPROMOCAO, FK_PRODUTO, QUANTIDADE, PERCOUVLR, PERVLR) "
            "VALUES (1, 1, 'P1', 0, 'P', 10)",
            "INSERT INTO FATPRECOPROMPROD (PK_PRECOPROMPROD, FK_TABPROMOCAO, FK_PRODUTO, QUANTIDADE, PERCOUVLR, PERVLR) "
            "VALUES (2, 1, 'P2', 10, 'V', 95)",
            "INSERT INTO FATPRECOPROMPROD (PK_PRECOPROMPROD, FK_TABPROMOCAO, FK_PRODUTO, QUANTIDADE, PERCOUVLR, PERVLR) "
            "VALUES (3, 1, 'P2', 50, 'P', 20)",
            "INSERT INTO FATPRECOPROMPROD (PK_PRECOPROMPROD, FK_TABPROMOCAO, FK_PRODUTO, QUANTIDADE, PERCOUVLR, PERVLR) "
            "VALUES (4, 2, 'P3', 0, 'P', 50)",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, JUROS) VALUES (1, 'A VISTA', 0)",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, JUROS) VALUES (2, 'COM JUROS', 5)",
        });
    }

    // Its Connection() is what CalculaPrecoVenda receives, so the rule reads exactly the rows
    // inserted in SetUp.
    TKxTestDatabase m_db;
};

TEST_F(PrecoVendaTest, PrecedenceOfClientListPromotionAndInterest)
{
    // The 10th of March 2026 lies inside promotion 1 (January to June) and after promotion 2 ended
    // on 28/02. So only promotion 1 can apply on this date.
    const QDate marco(2026, 3, 10);
    // One call of the price rule per case: client 0 has no client price, the quantity is decimal
    // text for D, and esperado is the expected price. For example, P2 at 60 units reaches both
    // thresholds 10 and 50. The 50 row gives 20 % off 100 = 80, and condition 2 adds 5 % to make
    // 84.
    struct Caso {
        const char* nome;
        int cliente;
        const char* produto;
        int tabela;
        QDate data;
        const char* quantidade;
        int condicao;
        const char* esperado;
    } casos[] = {
        {"client price ignores the promotion", 50, "P1", 1, marco, "1", 1, "80"},
        {"interest applies to a client price", 50, "P1", 1, marco, "1", 2, "84"},
        {"list price less a percent promotion", 0, "P1", 1, marco, "1", 1, "90"},
        {"below every threshold: list price", 0, "P2", 1, marco, "5", 1, "100"},
        {"threshold 10 reached: promotional value", 0, "P2", 1, marco, "30", 1, "95"},
        {"threshold 50 reached: the highest counts", 0, "P2", 1, marco, "60", 1, "80"},
        {"interest on a promotional price", 0, "P2", 1, marco, "60", 2, "84"},
        {"client price of another index is not the client's", 50, "P3", 1, marco, "1", 1, "50"},
        {"promotion ended the day before", 0, "P3", 1, QDate(2026, 3, 1), "1", 1, "50"},
        {"promotion on its last day", 0, "P3", 1, QDate(2026, 2, 28), "1", 1, "25"},
        {"no price anywhere, whatever the interest", 50, "P9", 1, marco, "1", 2, "0"},
        {"index code matched by its first four characters", 50, "P1", 2, marco, "1", 1, "80"},
        {"other client on that table: its list price", 0, "P1", 2, marco, "1", 1, "120"},
    };
    // The cases share one fixture, so each must hold against the same data. Client 50 with P3 gets
    // the list price 50 because its own price is in DOLAR while table 1 is in REAL. On 28/02
    // promotion 2 still halves that 50 to 25.
    for (const Caso& caso : casos) {
        // For table 2 the client price in REAL still applies, because index "REAL1" is matched by
        // its first four characters. P9 has no price at all, so the result stays 0 even under
        // condition 2's interest.
        const TKxDecimal preco = CalculaPrecoVenda(m_db.Connection(), caso.cliente, QString::fromLatin1(caso.produto),
                                                   caso.tabela, caso.data, D(caso.quantidade), caso.condicao);
        // The case name and the actual value go into the message, because all cases share a single
        // assertion.
        EXPECT_EQ(preco, D(caso.esperado)) << caso.nome << ": " << Texto(preco);
    }
}

// The product code carries quotes and an OR clause. The rule must match it as one literal value:
// no product has that code, so the price is 0 instead of the 80 that client 50 would get for P1.
TEST_F(PrecoVendaTest, AQuotedProductCodeIsOnlyAValue)
{
    const TKxDecimal preco = CalculaPrecoVenda(m_db.Connection(), 50, QStringLiteral("P1' OR '1'='1"), 1,
                                               QDate(2026, 3, 10), D("1"), 1);
    EXPECT_EQ(preco, D("0")) << Texto(preco);
}

// ---------------------------------------------------------------------------
// Instalments of a payment condition

// Conditions: 1 empty; 2 with 30 days at 50 %; 3 with 30 and 60 days at 25 %
// each; 4 with 30 days at 100 %; 5 split, empty.
class ParcelasCondPagtoTest : public ::testing::Test {
protected:
    // The instalment sequence restarts at 100, so rows generated during a test get keys well above
    // the fixed keys 1 to 4.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'VAZIA')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (2, 'METADE')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (3, 'DUAS')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (4, 'CHEIA')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, FRACIONADA) VALUES (5, 'FRACIONADA', '1')",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (1, 2, 30, 50)",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (2, 3, 30, 25)",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (3, 3, 60, 25)",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (4, 4, 30, 100)",
            "ALTER SEQUENCE FATPARCCONDPAGTO RESTART WITH 100",
        });
        // The data module is created after the rows are inserted, so its queries see them when
        // opened.
        m_dm = std::make_unique<TDmFat>();
    }

    // The instalment query is closed before the condition and opened after it. Its rows follow
    // whichever condition the PK_CONDPAGTO parameter opened.
    void Abre(int condicao)
    {
        m_dm->qFatParcCondPagto->Close();
        m_dm->qFatCondPagto->Close();
        m_dm->qFatCondPagto->SetParamByName(QStringLiteral("PK_CONDPAGTO"), condicao);
        m_dm->qFatCondPagto->Open();
        m_dm->qFatParcCondPagto->Open();
    }

    // The listed rows as "days percent", in order of days.
    QStringList Listadas()
    {
        // Percentages are rescaled to two places, so a stored 33.3333 compares as "33.33".
        TKxDataSet* p = m_dm->qFatParcCondPagto;
        QStringList linhas;
        for (p->First(); !p->Eof(); p->Next())
            linhas << QString::number(p->FieldByName(QStringLiteral("DIAS"))->AsInteger()) + QLatin1Char(' ') +
                          p->FieldByName(QStringLiteral("PERCENTUAL"))->AsBCD().Rescaled(2).ToString();
        // The sort is by text, not by number. So "120 25.00" comes before "30 25.00", and the
        // expected lists are written in that order.
        linhas.sort();
        return linhas;
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TDmFat> m_dm;
};

TEST_F(ParcelasCondPagtoTest, GenerationSpreadsWhatIsLeftAfterTheListedDays)
{
    struct Caso {
        const char* nome;
        int condicao;
        int quantidade;
        int intervalo;
        bool redefine;
        bool fracionada;
        TParcelasCondPagto::TGeracao resultado;
        QStringList esperadas;
    } casos[] = {
        {"three on an empty condition", 1, 3, 30, true, false, TParcelasCondPagto::TGeracao::Gerou,
         {"30 33.33", "60 33.33", "90 33.34"}},
        {"two kept beside 30 days at 50", 2, 2, 30, false, false, TParcelasCondPagto::TGeracao::Gerou,
         {"30 50.00", "60 25.00", "90 25.00"}},
        {"days go on from the sum of the listed days", 3, 2, 30, false, false,
         TParcelasCondPagto::TGeracao::Gerou, {"120 25.00", "150 25.00", "30 25.00", "60 25.00"}},
        {"a full condition kept takes nothing", 4, 2, 30, false, false,
         TParcelasCondPagto::TGeracao::RateioCompleto, {"30 100.00"}},
        {"redefining drops the listed rows", 3, 4, 15, true, false, TParcelasCondPagto::TGeracao::Gerou,
         {"15 25.00", "30 25.00", "45 25.00", "60 25.00"}},
        {"a split condition gets no percentages", 5, 2, 30, true, true, TParcelasCondPagto::TGeracao::Gerou,
         {"30 0.00", "60 0.00"}},
    };
    for (const Caso& caso : casos) {
        Abre(caso.condicao);
        EXPECT_EQ(TParcelasCondPagto::GeraParcelas(m_dm->qFatParcCondPagto, caso.quantidade, caso.intervalo,
                                                   caso.redefine, caso.fracionada),
                  caso.resultado)
            << caso.nome;
        EXPECT_EQ(Listadas(), caso.esperadas) << caso.nome;
        // Discards the generated and deleted rows, so the next case sees only what the database
        // holds.
        m_dm->qFatParcCondPagto->CancelUpdates();
    }
}

TEST_F(ParcelasCondPagtoTest, ASavedRedefinitionLeavesExactlyTheNewRows)
{
    // Condition 3 starts with 30 and 60 days at 25 % each. Redefining with three rows must replace
    // both of them.
    Abre(3);
    m_dm->qFatCondPagto->Edit();
    TParcelasCondPagto::GeraParcelas(m_dm->qFatParcCondPagto, 3, 30, true, false);
    // Only the condition is posted and applied. The new instalment rows and the removal of the old
    // ones must reach the database through the condition's ApplyChanges.
    m_dm->qFatCondPagto->Post();
    {
        // The block confines the transaction to the apply and commit, before the checking queries
        // run.
        TKxTransacao tx(m_db.Connection());
        m_dm->qFatCondPagto->ApplyChanges();
        tx.Commit();
    }
    EXPECT_EQ(Linhas(QStringLiteral("SELECT DIAS, CAST(PERCENTUAL AS NUMERIC(15,2)) FROM FATPARCCONDPAGTO "
                                    "WHERE FK_CONDPAGTO = 3 ORDER BY DIAS")),
              (QStringList{"30|33.33", "60|33.33", "90|33.34"}));
    // The sum over the saved rows must be exactly 100. This shows the 33.34 remainder was kept and
    // that no old row survived.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT SUM(PERCENTUAL) FROM FATPARCCONDPAGTO WHERE FK_CONDPAGTO = 3")),
              QStringList{"100.0000"});
}

TEST_F(ParcelasCondPagtoTest, TotalsKeepTheCurrentRow)
{
    // Condition 3 has rows at 30 and 60 days at 25 % each, and Last makes the 60-day row current.
    // So Total is 50, TotalSemAtual leaves out the current 25, Falta is 100 - 50, and SomaDias is
    // 30 + 60 = 90.
    Abre(3);
    m_dm->qFatParcCondPagto->Last();
    const TKxBookmark atual = m_dm->qFatParcCondPagto->GetBookmark();
    const TParcelasCondPagto::TTotais totais = TParcelasCondPagto::CalculaDiasPercent(m_dm->qFatParcCondPagto);
    EXPECT_EQ(totais.Total, D("50"));
    EXPECT_EQ(totais.TotalSemAtual, D("25"));
    EXPECT_EQ(totais.Falta, D("50"));
    EXPECT_EQ(totais.SomaDias, 90);
    // Totalling walks the rows, yet it must leave the cursor on the row that was current before.
    EXPECT_EQ(m_dm->qFatParcCondPagto->GetBookmark(), atual);
}

// Decides whether the instalments of a condition may be saved, based on their total and on the
// current row.
TEST_F(ParcelasCondPagtoTest, SaveChecksOfTheTotal)
{
    using V = TParcelasCondPagto::TValidacao;
    struct Caso {
        const char* nome;
        // Rows get 30, 60, ... days, and the last one appended stays current. So "0.5" in the
        // fifth case is the current row, even though the total there is 100.
        QStringList percentuais;  // of rows at 30, 60, ... days; the last one current
        V esperado;
    } casos[] = {
        {"exactly 100", {"50", "50"}, V::Valida},
        {"99,4 is refused", {"50", "49.4"}, V::TotalDiferente100},
        {"99,6 is refused too", {"50", "49.6"}, V::TotalDiferente100},
        {"above 100 is refused", {"50", "50.6"}, V::TotalDiferente100},
        {"current row below one percent", {"99.5", "0.5"}, V::PercentualZero},
        {"no rows at all", {}, V::PercentualZero},
    };
    for (const Caso& caso : casos) {
        Abre(1);
        int dias = 0;
        for (const QString& perc : caso.percentuais) {
            m_dm->qFatParcCondPagto->Append();
            m_dm->qFatParcCondPagto->FieldByName(QStringLiteral("DIAS"))->SetAsInteger(dias += 30);
            m_dm->qFatParcCondPagto->FieldByName(QStringLiteral("PERCENTUAL"))->SetAsBCD(D(perc.toLatin1().constData()));
            m_dm->qFatParcCondPagto->Post();
        }
        // The sink is created with no scripted answers. The count check after validation shows
        // that none of these outcomes shows a message.
        TKxScriptedMessageSink mensagens;
        EXPECT_EQ(TParcelasCondPagto::ValidaGravacao(m_dm->qFatParcCondPagto), caso.esperado) << caso.nome;
        EXPECT_EQ(mensagens.Count(), 0) << caso.nome;
        m_dm->qFatParcCondPagto->CancelUpdates();
    }
}

TEST_F(ParcelasCondPagtoTest, AZeroTotalIsSavedOnlyWhenConfirmed)
{
    // A row of 1 % made 0 by a later edit of another: the current row has
    // a whole percentage, the total is 0.
    Abre(1);
    // The rows are -5 at 30 days and 5 at 60. The total is 0 while the current row has a whole,
    // non-zero percentage, so the check asks for confirmation instead of returning PercentualZero.
    TKxDataSet* p = m_dm->qFatParcCondPagto;
    p->Append();
    p->FieldByName(QStringLiteral("DIAS"))->SetAsInteger(30);
    p->FieldByName(QStringLiteral("PERCENTUAL"))->SetAsBCD(D("-5"));
    p->Post();
    p->Append();
    p->FieldByName(QStringLiteral("DIAS"))->SetAsInteger(60);
    p->FieldByName(QStringLiteral("PERCENTUAL"))->SetAsBCD(D("5"));
    p->Post();
    const QString pergunta =
        QStringLiteral("Se deixar o percentual zerado, o sistema não irá gerar financeiro - Confirma ?");
    {
        // The sink gives its scripted answers in order. Here the single IDNO refuses the zero
        // total, and the single question text is compared exactly.
        TKxScriptedMessageSink mensagens({IDNO});
        EXPECT_EQ(TParcelasCondPagto::ValidaGravacao(p), TParcelasCondPagto::TValidacao::TotalZeradoRecusado);
        EXPECT_EQ(mensagens.Texts(), QStringList{pergunta});
    }
    // The same rows confirmed with IDYES are accepted.
    TKxScriptedMessageSink mensagens({IDYES});
    EXPECT_EQ(TParcelasCondPagto::ValidaGravacao(p), TParcelasCondPagto::TValidacao::Valida);
}

TEST_F(ParcelasCondPagtoTest, TwoInstalmentsOnTheSameDayAreRefused)
{
    // Condition 3 already has an instalment at 60 days, so a second one at 60 is a repetition.
    Abre(3);
    TKxDataSet* p = m_dm->qFatParcCondPagto;
    p->Append();
    p->FieldByName(QStringLiteral("DIAS"))->SetAsInteger(60);
    p->FieldByName(QStringLiteral("PERCENTUAL"))->SetAsBCD(D("10"));
    TKxScriptedMessageSink mensagens;
    // Post shows the message and then aborts with EKxAbort. The dataset stays in insert state, so
    // the typed row is not lost.
    EXPECT_THROW(p->Post(), EKxAbort);
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Quantidade de dias já tem percentual.")});
    EXPECT_EQ(p->State(), dsInsert);

    // Editing a row keeping its own days is no repetition.
    p->Cancel();
    // Locate finds the existing 60-day row. Posting it with a new percentage compares it with the
    // other rows, not with itself.
    ASSERT_TRUE(p->Locate(QStringLiteral("DIAS"), 60));
    p->Edit();
    p->FieldByName(QStringLiteral("PERCENTUAL"))->SetAsBCD(D("30"));
    p->Post();
    // Only the refusal above was shown, so the edit added no message.
    EXPECT_EQ(mensagens.Count(), 1);
}

// ---------------------------------------------------------------------------
// Price data module

// Table 1 "VAREJO" in REAL with ICMS included: P1 at 100 (tolerances 10 and
// 5), P2 at 55,55. Table 2 with no prices. Products P1, P2.
class DmPrecosTest : public ::testing::Test {
protected:
    // Both sequences restart at 10, so a copied table and its prices get keys of 10 or more, clear
    // of the fixed keys.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P1', 'PARAFUSO', 'PARAF')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P2', 'PORCA', 'PORCA')",
            "UPDATE OR INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO, ICMSINCLUSO, VLRFIXOMOEDA, CALCULADO) "
            "VALUES (1, 'REAL', 'VAREJO', '1', 2, '0') MATCHING (PK_TABPRECO)",
            "INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO) VALUES (2, 'REAL', 'VAZIA')",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO, TOLERANCIAMAX, TOLERANCIAMIN) "
            "VALUES (1, 1, 'P1', 100, 10, 5)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (2, 1, 'P2', 55.55)",
            "ALTER SEQUENCE FATTABPRECO RESTART WITH 10",
            "ALTER SEQUENCE FATPRECOVENDA RESTART WITH 10",
        });
        m_dm = std::make_unique<TDmPrecos>();
    }
    // PedeTexto is static. Resetting it keeps a lambda that holds one test's answer queue from
    // being called by a later test.
    void TearDown() override { TDmPrecos::PedeTexto = nullptr; }

    void AbreTabela(int tabela)
    {
        m_dm->qFatPrecoVenda->Close();
        m_dm->qTabPreco->Close();
        m_dm->qTabPreco->SetParamByName(QStringLiteral("PK_TABPRECO"), tabela);
        m_dm->qTabPreco->Open();
        m_dm->qFatPrecoVenda->Open();
    }

    // Answers the history box with these texts in turn.
    void Respostas(QStringList textos)
    {
        // The queue is held through a shared pointer. The stored lambda is not mutable, yet it can
        // still take answers from the queue, and the queue lives as long as the lambda.
        auto fila = std::make_shared<QStringList>(std::move(textos));
        TDmPrecos::PedeTexto = [fila](const QString& titulo, const QString& prompt, QString& texto) {
            EXPECT_EQ(titulo, QStringLiteral("Alteração de preços"));
            EXPECT_EQ(prompt, QStringLiteral("Histórico de alteração de preços"));
            // Once the queue runs out, the answer is empty text. The box always reports that it
            // was confirmed.
            texto = fila->isEmpty() ? QString() : fila->takeFirst();
            return true;
        };
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TDmPrecos> m_dm;
};

TEST_F(DmPrecosTest, AMassAdjustmentRoundsNothing)
{
    // Table 1 is loaded with its prices: 100 and 55,55.
    AbreTabela(1);
    m_dm->ReajustaPrecos(TDmPrecos::LePercentual(QStringLiteral("-10")));
    TKxTransacao tx(m_db.Connection());
    m_dm->qTabPreco->ApplyChanges();
    tx.Commit();
    // A 10 % cut makes 100 into 90 and 55,55 into 49,995. That is stored as 49.9950, not rounded
    // to two places, even though table 1 has VLRFIXOMOEDA 2.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT FK_PRODUTO, PRECO FROM FATPRECOVENDA WHERE FK_TABPRECO = 1 ORDER BY 1")),
              (QStringList{"P1|90.0000", "P2|49.9950"}));
}

TEST_F(DmPrecosTest, TypedPercentagesReadDotAsComma)
{
    struct Caso {
        const char* texto;
        const char* valor;
    } casos[] = {{"5.5", "5.5"}, {"-10", "-10"}, {"2,25", "2.25"}, {"abc", "0"}, {"", "0"}, {"0.00", "0"}};
    // A dot is read as a decimal comma, so "5.5" gives 5,5. Text that is not a number and empty
    // text both give 0.
    for (const Caso& caso : casos)
        EXPECT_EQ(TDmPrecos::LePercentual(QString::fromLatin1(caso.texto)), D(caso.valor)) << caso.texto;
}

TEST_F(DmPrecosTest, ACopyMultipliesPricesAndTolerances)
{
    // Key -1 opens no table, so the data module starts empty before the copy.
    AbreTabela(-1);
    // Copies table 1 with 5 % added. The call must end its own transaction, as the next line
    // checks.
    ASSERT_TRUE(m_dm->CopiaTabela(1, D("5")));
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    // The new key is read from qTabPreco, so the copy leaves that dataset on the table it created.
    const int nova = m_dm->qTabPreco->FieldByName(QStringLiteral("PK_TABPRECO"))->AsInteger();
    EXPECT_GE(nova, 10);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT DESCRICAO, FK_ALLINDICE, ICMSINCLUSO, VLRFIXOMOEDA, CALCULADO "
                                    "FROM FATTABPRECO WHERE PK_TABPRECO = %1")
                         .arg(nova)),
              QStringList{"VAREJO(Copia)|REAL|1|2.0000|0"});
    // Prices and tolerances are multiplied by 1,05. So 100 becomes 105, 10 and 5 become 10,5 and
    // 5,25, and 55,55 becomes 58,3275. P2 had no tolerances and gets 0.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT FK_PRODUTO, PRECO, TOLERANCIAMAX, TOLERANCIAMIN FROM FATPRECOVENDA "
                                    "WHERE FK_TABPRECO = %1 ORDER BY 1")
                         .arg(nova)),
              (QStringList{"P1|105.0000|10.5000|5.2500", "P2|58.3275|0.0000|0.0000"}));
    // The source is untouched.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PRECO FROM FATPRECOVENDA WHERE FK_TABPRECO = 1 ORDER BY FK_PRODUTO")),
              (QStringList{"100.0000", "55.5500"}));
}

TEST_F(DmPrecosTest, CopyingATableWithoutPricesMakesNothing)
{
    AbreTabela(-1);
    // Table 2 has no prices. The copy reports false, and the table count stays at the two tables
    // from SetUp.
    EXPECT_FALSE(m_dm->CopiaTabela(2, D("5")));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM FATTABPRECO")), QStringList{"2"});
}

// Each case feeds answers to the reason box and to the question asked when the reason is empty.
// The question is not counted when a reason is given at once.
TEST_F(DmPrecosTest, PriceHistory)
{
    struct Caso {
        const char* nome;
        QStringList textos;
        QList<int> respostas;  // to "Deseja Cancelar?"
        bool gravou;
        int perguntas;
    } casos[] = {
        {"a reason is written", {"REAJUSTE ANUAL"}, {}, true, 0},
        {"no reason, giving up", {""}, {IDYES}, false, 1},
        {"no reason, then one", {"", "  ", "TABELA NOVA"}, {IDNO, IDNO}, true, 2},
    };
    // Log rows stay from one case to the next within the test, so the expected count adds up what
    // the earlier cases wrote.
    int linhas = 0;
    for (const Caso& caso : casos) {
        Respostas(caso.textos);
        TKxScriptedMessageSink mensagens;
        for (int r : caso.respostas)
            mensagens.Answer(r);
        // The first argument true writes the row under table 1 with a null client, and the
        // previous value 100 is kept in VALORANTERIOR.
        EXPECT_EQ(m_dm->RegistraHistoricoPreco(true, QStringLiteral("P1"), D("100"), 1), caso.gravou) << caso.nome;
        EXPECT_EQ(mensagens.Count(), caso.perguntas) << caso.nome;
        linhas += caso.gravou ? 1 : 0;
        EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM FATTABPRECOLOG")), QStringList{QString::number(linhas)})
            << caso.nome;
    }
    EXPECT_EQ(Linhas(QStringLiteral("SELECT FK_TABPRECO, FK_CLIFOR, FK_PRODUTO, DESCRICAO, VALORANTERIOR, "
                                    "CASE WHEN DATA = CURRENT_DATE THEN 'hoje' END FROM FATTABPRECOLOG ORDER BY 1, 4")),
              (QStringList{"1|null|P1|REAJUSTE ANUAL|100.0000|hoje", "1|null|P1|TABELA NOVA|100.0000|hoje"}));

    // A client's price keeps the client's key instead.
    Respostas({"ACORDO"});
    // With false, the last argument is kept as the client key. The table key is null, as the query
    // below shows with "null|50|7.5000".
    EXPECT_TRUE(m_dm->RegistraHistoricoPreco(false, QStringLiteral("P2"), D("7.5"), 50));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT FK_TABPRECO, FK_CLIFOR, VALORANTERIOR FROM FATTABPRECOLOG "
                                    "WHERE FK_PRODUTO = 'P2'")),
              QStringList{"null|50|7.5000"});
}

TEST_F(DmPrecosTest, TheProductsChangeDate)
{
    // The code is given as "p1" in lower case, yet the row for P1 gets today's change date.
    EXPECT_TRUE(m_dm->AtualizaDataAlteracaoProduto(QStringLiteral("p1")));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PK_PRODUTO FROM FATPRODUTO WHERE CAST(DATAALTERACAO AS DATE) = "
                                    "CURRENT_DATE")),
              QStringList{"P1"});
    TKxScriptedMessageSink mensagens;
    // An unknown code returns false and shows an error naming the code as it was typed.
    EXPECT_FALSE(m_dm->AtualizaDataAlteracaoProduto(QStringLiteral("X9")));
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Erro! Produto: [X9] não localizado!")});
}

}  // namespace

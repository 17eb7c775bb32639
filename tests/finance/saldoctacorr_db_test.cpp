// The balances the database keeps from the movement rows, written with plain
// SQL as the settlement writers of other areas do: after every kind of change
// each day's balance equals a rebuild from the movements.
#include "razao_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace razaotest;

QDate Dia(int dia)
{
    return QDate(2025, 3, dia);
}

// nome feeds SCOPED_TRACE so a failed check names the step; faz applies the change to the
// connection.
struct Passo {
    const char* nome;
    std::function<void(TKxConnection*)> faz;
};

// Changes go straight through plain SQL rather than any entity, so only what the database does
// keeps the balances right.
void Sql(TKxConnection* conexao, const QString& sql, const QVariantMap& params = {})
{
    kxsql::Exec(conexao, sql, params);
}

TEST(SaldoCtaCorr, EveryChangeKeepsEachDayEqualToARebuild)
{
    TKxTestDatabase db;
    // Account 2 is compared too because "change account" moves movement 2 there and later steps
    // post on it.
    const QList<int> contas{1, 2};
    // The steps run in order and build on each other's rows: movement 2 is posted on day 12 as a
    // 30.5 debit, back-dated to day 8, moved to account 2, then moved back to account 1 on day 2
    // with value 9 in one statement.
    const Passo passos[] = {
        {"post", [](TKxConnection* c) { InsereMov(c, {1, 1, Dia(10), "C", "100.00"}); }},
        {"post a debit later", [](TKxConnection* c) { InsereMov(c, {2, 1, Dia(12), "D", "30.5"}); }},
        {"post back-dated", [](TKxConnection* c) { InsereMov(c, {3, 1, Dia(5), "C", "0.0001"}); }},
        {"post on a day that has a row", [](TKxConnection* c) { InsereMov(c, {4, 1, Dia(10), "D", "7.25"}); }},
        {"back-date", [](TKxConnection* c) { Sql(c, "UPDATE FINMOVCTACORR SET DTMOVTO = '2025-03-08' WHERE PK_MOVCTACORR = 2"); }},
        {"date forward", [](TKxConnection* c) { Sql(c, "UPDATE FINMOVCTACORR SET DTMOVTO = '2025-03-20' WHERE PK_MOVCTACORR = 4"); }},
        {"change value", [](TKxConnection* c) { Sql(c, "UPDATE FINMOVCTACORR SET VALORMOVTO = 250.25 WHERE PK_MOVCTACORR = 1"); }},
        {"change account", [](TKxConnection* c) { Sql(c, "UPDATE FINMOVCTACORR SET FK_CONTACORRENTE = 2 WHERE PK_MOVCTACORR = 2"); }},
        {"change direction", [](TKxConnection* c) { Sql(c, "UPDATE FINMOVCTACORR SET TIPOMOVTO = 'D' WHERE PK_MOVCTACORR = 1"); }},
        {"change account, date and value at once",
         [](TKxConnection* c) {
             Sql(c, "UPDATE FINMOVCTACORR SET FK_CONTACORRENTE = 1, DTMOVTO = '2025-03-02', VALORMOVTO = 9 "
                    "WHERE PK_MOVCTACORR = 2");
         }},
        {"change of description only", [](TKxConnection* c) { Sql(c, "UPDATE FINMOVCTACORR SET DESCRICAO = 'X' WHERE PK_MOVCTACORR = 1"); }},
        {"reconcile",
         [](TKxConnection* c) {
             // Movement 1, by now a 250.25 debit on day 10, gets a reconciliation date five days
             // after its movement date.
             Sql(c, "UPDATE FINMOVCTACORR SET FK_SITUACAO = 2, DTCONCILIACAO = '2025-03-15' WHERE PK_MOVCTACORR = 1");
         }},
        {"move the reconciliation date back",
         [](TKxConnection* c) { Sql(c, "UPDATE FINMOVCTACORR SET DTCONCILIACAO = '2025-03-11' WHERE PK_MOVCTACORR = 1"); }},
        {"change the value of a reconciled movement",
         [](TKxConnection* c) { Sql(c, "UPDATE FINMOVCTACORR SET VALORMOVTO = 251 WHERE PK_MOVCTACORR = 1"); }},
        {"undo the reconciliation",
         [](TKxConnection* c) {
             Sql(c, "UPDATE FINMOVCTACORR SET FK_SITUACAO = 1, DTCONCILIACAO = NULL WHERE PK_MOVCTACORR = 1");
         }},
        {"reconciled without a date counts at the movement date",
         [](TKxConnection* c) { Sql(c, "UPDATE FINMOVCTACORR SET FK_SITUACAO = 2 WHERE PK_MOVCTACORR = 3"); }},
        {"reverse", [](TKxConnection* c) { Sql(c, "UPDATE FINMOVCTACORR SET FK_SITUACAO = 4 WHERE PK_MOVCTACORR = 1"); }},
        {"change a reversed movement", [](TKxConnection* c) { Sql(c, "UPDATE FINMOVCTACORR SET VALORMOVTO = 1, DTMOVTO = '2025-03-01' WHERE PK_MOVCTACORR = 1"); }},
        {"post already reconciled", [](TKxConnection* c) { InsereMov(c, {5, 2, Dia(20), "C", "40", 2, Dia(22)}); }},
        {"post cancelled", [](TKxConnection* c) { InsereMov(c, {6, 2, Dia(3), "C", "999", 3}); }},
        {"cancel a reconciled movement", [](TKxConnection* c) { Sql(c, "UPDATE FINMOVCTACORR SET FK_SITUACAO = 3 WHERE PK_MOVCTACORR = 5"); }},
        {"delete", [](TKxConnection* c) { Sql(c, "DELETE FROM FINMOVCTACORR WHERE PK_MOVCTACORR = 2"); }},
        {"delete a reconciled one", [](TKxConnection* c) { Sql(c, "DELETE FROM FINMOVCTACORR WHERE PK_MOVCTACORR = 3"); }},
        {"large values", [](TKxConnection* c) { InsereMov(c, {7, 1, Dia(1), "C", "99999999999999.9999"}); }},
        {"reverse it", [](TKxConnection* c) { Sql(c, "UPDATE FINMOVCTACORR SET FK_SITUACAO = 4 WHERE PK_MOVCTACORR = 7"); }},
    };
    // After each step every day of both accounts from February 28 to March 31 must equal a
    // rebuild, the day before the first movement included.
    for (const Passo& passo : passos) {
        SCOPED_TRACE(passo.nome);
        passo.faz(db.Connection());
        const QStringList diferencas = Diferencas(db.Connection(), contas, Dia(1).addDays(-1), Dia(31));
        EXPECT_TRUE(diferencas.isEmpty()) << diferencas.join('\n').toStdString();
    }

    // The rebuild patch gives the same balances on every day.
    const QStringList antes = Fotografia(db.Connection(), contas, Dia(1).addDays(-1), Dia(31));
    // RefazSaldos rewrites the stored balances; a snapshot equal to the one before shows the kept
    // balances and the rebuild agree on every day.
    RefazSaldos(db.Connection());
    EXPECT_EQ(Fotografia(db.Connection(), contas, Dia(1).addDays(-1), Dia(31)), antes);
}

// A movement reversed in the same state it was posted leaves every day as it
// was before the posting, to the last decimal.
TEST(SaldoCtaCorr, AReversalRestoresEveryDateExactly)
{
    TKxTestDatabase db;
    TKxConnection* c = db.Connection();
    // Three movements form the baseline, one of them a reconciled debit, so both balances have
    // values that must be restored.
    InsereMov(c, {1, 1, Dia(3), "C", "1000"});
    InsereMov(c, {2, 1, Dia(9), "D", "0.3333", 2, Dia(12)});
    InsereMov(c, {3, 1, Dia(20), "C", "12.5"});
    const QStringList antes = Fotografia(c, {1}, Dia(1), Dia(31));
    InsereMov(c, {4, 1, Dia(6), "D", "77.7777"});
    // The posting must change the snapshot first, or the equality after the reversal would prove
    // nothing.
    EXPECT_NE(Fotografia(c, {1}, Dia(1), Dia(31)), antes);
    // Situation 4 reverses movement 4 in place; the snapshot must then match the one taken before
    // it was posted.
    Sql(c, "UPDATE FINMOVCTACORR SET FK_SITUACAO = 4 WHERE PK_MOVCTACORR = 4");
    EXPECT_EQ(Fotografia(c, {1}, Dia(1), Dia(31)), antes);
}

// A posting whose transaction fails leaves no balance behind.
TEST(SaldoCtaCorr, ARolledBackPostingLeavesNoBalance)
{
    TKxTestDatabase db;
    TKxConnection* c = db.Connection();
    // The second insert repeats key 1, so the transaction fails and takes the first insert with
    // it.
    EXPECT_ANY_THROW(c->RunInTransaction([&](TFbTransaction&) {
        InsereMov(c, {1, 1, Dia(3), "C", "10"});
        InsereMov(c, {1, 1, Dia(4), "C", "10"});  // repeated key
    }));
    // No balance row of any account or day may remain after the rollback.
    EXPECT_TRUE(kxsql::Select(c, "SELECT 1 FROM FINCONTACORRENTESALDO").isEmpty());
}

} // namespace

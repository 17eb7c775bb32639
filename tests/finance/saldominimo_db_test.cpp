// The minimum-balance alert and the forecasts added to a balance.
#include "finmovctacorr.h"
#include "razao_fixture.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "sqlcomando.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

using namespace razaotest;

// Each test gets a fresh database with account 1 (minimum "500") and account 2 (minimum "0") plus
// an active alert map for occurrence type 5.
class SaldoMinimoDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        GaranteContas(m_db);
        NovaConta(C(), 1, "0001-5", "500");
        NovaConta(C(), 2, "0002-3", "0");
        // UPDATE OR INSERT keeps the type row whether or not the schema already has it; the map
        // row with STATUS '1' is what NoAlertWithoutMinimumOrWithoutAnActiveMap switches off.
        m_db.Execute({"UPDATE OR INSERT INTO WFOCORRENCIATIPO (PK_OCORRENCIATIPO, DESCRICAO) VALUES (5, 'SALDO')",
                      "INSERT INTO WFOCORRENCIAMAP (FK_OCORRENCIATIPO, STATUS, DESTINATARIO, ID_DESTINATARIO, "
                      "PUBLICA) VALUES (5, '1', 0, 1, '0')"});
        // Every movement of these tests is dated the day before the database date.
        m_ontem = C()->DATE().addDays(-1);
    }
    TKxConnection* C() { return m_db.Connection(); }

    void Posta(int chave, int conta, const char* tipo, const char* valor)
    {
        InsereMov(C(), {chave, conta, m_ontem, tipo, valor});
    }
    // Alert texts come back in key order, so index 0 is the first alert raised.
    QStringList Alertas()
    {
        QStringList textos;
        for (const auto& l : kxsql::Select(C(), "SELECT COMENTARIOS FROM WFTAREFA ORDER BY PK_TAREFA"))
            textos << l[0].toString();
        return textos;
    }
    QString Estado(int conta)
    {
        const auto l = kxsql::Select(C(), "SELECT STATUS FROM WFOCORRMAPCTACORRENTE WHERE FK_CONTACORRENTE = :C",
                                     {{"C", conta}});
        // "none" stands for an account with no row in the state table.
        return l.isEmpty() ? QStringLiteral("none") : l[0][0].toString();
    }

    TKxTestDatabase m_db;
    QDate m_ontem;
};

TEST_F(SaldoMinimoDb, TheAlertIsRaisedOnceBelowTheMinimumAndReArmedAbove)
{
    const QString empresa =
        kxsql::Select(C(), "SELECT NOME FROM VIEWALLEMPRESAS WHERE PK_EMPRESAS = 1")[0][0].toString().trimmed();
    // The expected text takes the shortfall already formatted with a decimal comma, as "500,00".
    const auto texto = [&](const char* diferenca) {
        return QString::fromUtf8("A Conta 0001-5, da empresa %1, está %2 unidades monetárias abaixo do mínimo. ")
            .arg(empresa, QString::fromLatin1(diferenca));
    };
    struct Passo {
        const char* nome;
        const char* tipo;  // nullptr: check only
        const char* valor;
        int alertas;
        const char* estado;
    };
    // Worked balance: 0 alerts for 500,00; +500 gives 500, equal is still state "1" with no new
    // alert; +0.01 gives 500.01 and state "0"; −100 gives 400.01, 99,99 short, a second alert; −1
    // gives 399.01, still "1" and no third alert.
    const Passo passos[] = {
        {"no balance row yet: 0 is below 500", nullptr, nullptr, 1, "1"},
        {"equal to the minimum, still alerted", "C", "500", 1, "1"},
        {"above it re-arms without alerting", "C", "0.01", 1, "0"},
        {"below again alerts again", "D", "100", 2, "1"},
        {"still below stays quiet", "D", "1", 2, "1"},
    };
    // Another account's money does not lift this one above its minimum.
    Posta(100, 2, "C", "100000");
    // Keys for account 1 start at 1; the other account's movement already took 100.
    int chave = 0;
    for (const Passo& passo : passos) {
        SCOPED_TRACE(passo.nome);
        if (passo.tipo)
            Posta(++chave, 1, passo.tipo, passo.valor);
        // The check runs after every step, also the first, where account 1 has no movement yet.
        TfinMovCtaCorr::VerificaSaldoMinimo({"1", "2"});
        EXPECT_EQ(Alertas().size(), passo.alertas);
        EXPECT_EQ(Estado(1), passo.estado);
    }
    ASSERT_EQ(Alertas().size(), 2);
    EXPECT_EQ(Alertas()[0], texto("500,00"));
    EXPECT_EQ(Alertas()[1], texto("99,99"));
    // Only the first account of the list is looked at.
    EXPECT_EQ(Estado(2), "none");
}

TEST_F(SaldoMinimoDb, NoAlertWithoutMinimumOrWithoutAnActiveMap)
{
    // Account 2 goes to −10 but its minimum is "0", so neither an alert nor a state row appears.
    Posta(1, 2, "D", "10");
    TfinMovCtaCorr::VerificaSaldoMinimo({"2"});
    EXPECT_TRUE(Alertas().isEmpty());
    EXPECT_EQ(Estado(2), "none");

    // With the map inactive, account 1 at balance 0, which alerts in the other test, raises
    // nothing.
    kxsql::Exec(C(), "UPDATE WFOCORRENCIAMAP SET STATUS = '0' WHERE FK_OCORRENCIATIPO = 5");
    TfinMovCtaCorr::VerificaSaldoMinimo({"1"});
    EXPECT_TRUE(Alertas().isEmpty());
    EXPECT_EQ(Estado(1), "none");
}

// A movement saved through the entity checks its account after the commit.
TEST_F(SaldoMinimoDb, ACommittedMovementChecksItsAccount)
{
    // The entity saves a 20 credit dated yesterday on account 1; after Save and Commit, 20 against
    // a minimum of 500 gives one alert.
    auto mov = TEntidadeCustom::Create<TfinMovCtaCorr>();
    mov->Insert();
    TKxDataSet* ds = mov->DataSet();
    ds->FieldByName("FK_CONTACORRENTE")->SetAsInteger(1);
    ds->FieldByName("FK_TIPODOC")->SetAsInteger(1000);
    ds->FieldByName("FK_SITUACAO")->SetAsInteger(1);
    ds->FieldByName("FK_ORIGEMDOC")->SetAsInteger(1000);
    ds->FieldByName("VALORMOVTO")->SetAsString("20");
    ds->FieldByName("DTMOVTO")->SetAsDate(m_ontem);
    ds->FieldByName("TIPOMOVTO")->SetAsString("C");
    ASSERT_TRUE(mov->Save());
    mov->Commit();
    EXPECT_EQ(Alertas().size(), 1);
    EXPECT_EQ(Estado(1), "1");
}

// A screen keeps the movement in a data set of its own: the alert follows
// that row's account, not the entity's unused data set.
TEST_F(SaldoMinimoDb, TheScreensMovementChecksItsAccountAfterItsApply)
{
    // The movement is posted first and read back into a separate query, as a screen would hold it.
    Posta(7, 1, "C", "20");
    std::unique_ptr<TKxDataSet> tela =
        TSqlComando{QStringLiteral("SELECT * FROM FINMOVCTACORR WHERE PK_MOVCTACORR = :K"), {{QStringLiteral("K"), 7}}}
            .CriaQuery();
    tela->Open();
    auto mov = TEntidadeCustom::Create<TfinMovCtaCorr>();
    // The entity is given the screen's query while its own data set stays empty; AfterCommit then
    // finds account 1 from that row.
    mov->SetValidQry(tela.get());
    mov->AfterCommit();
    EXPECT_EQ(Alertas().size(), 1);
    EXPECT_EQ(Estado(1), "1");
}

// The forecasts of open titles of the account, by the day before today and
// the days up to the start of the period.
TEST_F(SaldoMinimoDb, ForecastsAddOpenTitlesUpToTheStartOfThePeriod)
{
    // RDB$RELATIONS is the Firebird catalogue of tables; FINCREC and FINCPAG are created only when
    // the schema lacks them.
    const auto existe = [&](const char* tabela) {
        return !kxsql::Select(C(), "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T", {{"T", tabela}})
                    .isEmpty();
    };
    if (!existe("FINCREC"))
        m_db.Execute({"CREATE TABLE FINCREC (PK_CREC INTEGER NOT NULL PRIMARY KEY, FK_SITUACAO INTEGER, "
                      "FK_CONTACORRENTE INTEGER, FK_ORIGEMDOC INTEGER, VALORPARCELA NUMERIC(18,4), "
                      "VALORRECEBIDO NUMERIC(18,4), DTPREVISAOREC DATE)"});
    if (!existe("FINCPAG"))
        m_db.Execute({"CREATE TABLE FINCPAG (PK_CPAG INTEGER NOT NULL PRIMARY KEY, FK_SITUACAO INTEGER, "
                      "FK_CONTACORRENTE INTEGER, FK_ORIGEMDOC INTEGER, VALORPARCELA NUMERIC(18,4), "
                      "VALORPAGO NUMERIC(18,4), DTPREVISAOPAG DATE)"});
    const QDate t = C()->DATE();
    // Defaults are situation 1, account 1 and origin 20, which the counted titles share; each
    // excluded row changes one of them.
    const auto receber = [&](int k, int dias, const char* valor, const char* recebido, int sit = 1, int conta = 1,
                             int origem = 20) {
        kxsql::Exec(C(), "INSERT INTO FINCREC (PK_CREC, FK_SITUACAO, FK_CONTACORRENTE, FK_ORIGEMDOC, VALORPARCELA, "
                         "VALORRECEBIDO, DTPREVISAOREC) VALUES (:K, :S, :C, :O, CAST(:V AS NUMERIC(18,4)), "
                         "CAST(:R AS NUMERIC(18,4)), :D)",
                    {{"K", k}, {"S", sit}, {"C", conta}, {"O", origem}, {"V", valor}, {"R", recebido},
                     {"D", t.addDays(dias)}});
    };
    const auto pagar = [&](int k, int dias, const char* valor) {
        kxsql::Exec(C(), "INSERT INTO FINCPAG (PK_CPAG, FK_SITUACAO, FK_CONTACORRENTE, FK_ORIGEMDOC, VALORPARCELA, "
                         "VALORPAGO, DTPREVISAOPAG) VALUES (:K, 1, 1, 20, CAST(:V AS NUMERIC(18,4)), 0, :D)",
                    {{"K", k}, {"V", valor}, {"D", t.addDays(dias)}});
    };
    // Title 1 leaves 100 − 30 = 70 open.
    receber(1, -1, "100", "30");
    receber(2, 0, "5.005", "0");
    receber(3, 1, "10", "0");
    receber(4, 3, "1000", "0");
    receber(5, -1, "500", "0", 10);        // received
    receber(6, -1, "500", "0", 3);         // cancelled
    receber(7, -1, "500", "0", 1, 2);      // another account
    receber(8, -1, "500", "0", 1, 1, 0);   // no origin
    receber(9, -2, "500", "0");            // before yesterday
    pagar(1, -1, "20");
    pagar(2, 2, "1");
    // One credit of 1000 yesterday is the balance without forecasts.
    Posta(1, 1, "C", "1000");

    struct Caso {
        const char* nome;
        QDate inicio;
        QDate fim;
        bool incide;
        const char* saldo;
    };
    // Worked: starting today adds only yesterday's open amounts, 70 − 20 = 50, giving 1050;
    // starting in three days also adds 5.005 today, 10 tomorrow and −1 in two days, 50 + 14.005 =
    // 64.005, expected as 1064.01; the 1000 due on the start day itself is left out.
    const Caso casos[] = {
        {"without forecasts", t, t.addDays(30), false, "1000"},
        {"period started before today", t.addDays(-1), t.addDays(30), true, "1000"},
        {"no end of period", t, QDate(), true, "1000"},
        {"no start of period", QDate(), t.addDays(30), true, "1000"},
        {"starting today: yesterday's only", t, t.addDays(30), true, "1050"},
        {"starting in three days", t.addDays(3), t.addDays(30), true, "1064.01"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TKxDecimal esperado;
        TKxDecimal::TryParse(caso.saldo, &esperado);
        // The 0 and today's date are the same in every case; only the period and the forecast flag
        // change.
        EXPECT_EQ(TfinMovCtaCorr::SaldoInicialContas({"1"}, 0, t, caso.inicio, caso.fim, caso.incide), esperado);
    }
}

} // namespace

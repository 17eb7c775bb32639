// Postings of one product and place follow one another: each takes the
// product and place (its last balance row, or the lock row while it has none)
// before it changes a balance row. A day's first posting must wait for a
// posting in progress elsewhere on the day it starts from, and the other way
// round, or the new day's row would start from a balance that misses it; and
// a posting walking the rows from its day on must not let another make a
// later day's row behind its back.
#include "kxconnection.h"
#include "kxexception.h"
#include "retentativa.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

const QStringList kCadastros{
    "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P-1', 'PARAFUSO')",
    "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
    // Day 10 already has its balance row: 5.
    "INSERT INTO FATMOVESTOQUE (FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, TIPOLANCAMENTO) "
    "VALUES (1, 'P-1', '2026-03-10 08:00:00', 5, 'E')",
};

void Entrada(TKxConnection* conexao, int dia, int quantidade)
{
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO FATMOVESTOQUE (FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
                               "TIPOLANCAMENTO) VALUES (1, 'P-1', :DATA, :Q, 'E')"),
                {{QStringLiteral("DATA"), QDateTime(QDate(2026, 3, dia), QTime(10, 0))},
                 {QStringLiteral("Q"), quantidade}});
}

QString Saldos(TKxConnection* conexao)
{
    QStringList partes;
    for (const kxsql::TRow& linha : kxsql::Select(
             conexao, QStringLiteral("SELECT EXTRACT(DAY FROM DATA), CAST(SALDO AS VARCHAR(30)) FROM FATSALDOPRODUTO "
                                     "WHERE FK_PRODUTO = 'P-1' AND FK_LOCALESTOQUE = 1 ORDER BY DATA")))
        partes << linha[0].toString() + QLatin1Char(':') + linha[1].toString();
    return partes.join(QLatin1Char(' '));
}

struct CasoDias {
    const char* nome;
    int diaPrimeira;   // left open while the second runs
    int diaSegunda;    // retried whole on an update conflict
    const char* saldos;
};

class SaldoDia : public ::testing::TestWithParam<CasoDias> {};

TEST_P(SaldoDia, TheSecondWorkstationWaitsAndMissesNothing)
{
    const CasoDias& caso = GetParam();
    TKxTestDatabase db;
    db.Execute(kCadastros);
    TKxConnection* primeira = db.NewConnection();
    TKxConnection* segunda = db.NewConnection();

    primeira->StartTransaction();
    Entrada(primeira, caso.diaPrimeira, 3);
    std::atomic<bool> terminou{false};
    QString erro;
    std::thread outra([&] {
        erro = PostaComRetentativa(segunda, [&] { Entrada(segunda, caso.diaSegunda, 1); });
        terminou = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(terminou) << "the second posting did not wait for the first";
    primeira->Commit();
    outra.join();
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(Saldos(db.Connection()), QString::fromLatin1(caso.saldos));
}

INSTANTIATE_TEST_SUITE_P(
    Dias, SaldoDia,
    ::testing::Values(
        // The new day 11 starts from day 10, which the first is still changing.
        CasoDias{"PrimeiraDoDiaDepoisDeUmDiaEmCurso", 10, 11, "10:8.000000 11:9.000000"},
        // Day 10 changes while the first makes day 11 from it.
        CasoDias{"DiaAnteriorDepoisDaPrimeiraDoDia", 11, 10, "10:6.000000 11:9.000000"},
        // Both make a new day after day 10: the second sees the first's row.
        CasoDias{"DuasPrimeirasDeDiasSeguidos", 11, 12, "10:5.000000 11:8.000000 12:9.000000"},
        // Both add to day 10's row: the second adds to what the first left.
        CasoDias{"DuasNoMesmoDia", 10, 10, "10:9.000000"},
        // Both make the same new day: the second adds to the first's row,
        // never a repeated key.
        CasoDias{"DuasPrimeirasDoMesmoDia", 11, 11, "10:5.000000 11:9.000000"},
        // A new day before day 10, which the first is changing: the second
        // waits on day 10 before it makes day 9.
        CasoDias{"PrimeiraDoDiaAntesDeUmDiaEmCurso", 10, 9, "9:1.000000 10:9.000000"},
        // Both make the same new day before day 10.
        CasoDias{"DuasPrimeirasDoMesmoDiaAntesDeOutro", 9, 9, "9:4.000000 10:9.000000"}),
    [](const ::testing::TestParamInfo<CasoDias>& info) { return std::string(info.param.nome); });

// A later day's row made while a posting walks the rows from its own day on.
// The walk is held on its first row by a trigger of the test, which waits on
// a row a third connection keeps: the rows it walks were chosen when its
// statement began, so a row made meanwhile would never get its quantity.
const QStringList kCadastrosCorrida{
    "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P-1', 'PARAFUSO')",
    "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
    "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, TIPOLANCAMENTO) "
    "VALUES (901, 1, 'P-1', '2026-03-10 08:00:00', 5, 'E')",
    "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, TIPOLANCAMENTO) "
    "VALUES (902, 1, 'P-1', '2026-03-10 09:00:00', 3, 'E')",
    "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, TIPOLANCAMENTO) "
    "VALUES (903, 1, 'P-1', '2026-03-12 08:00:00', 2, 'E')",
    "CREATE TABLE TESTE_PAUSA (ID INTEGER)",
    "INSERT INTO TESTE_PAUSA (ID) VALUES (1)",
    "CREATE TRIGGER TESTE_PAUSA_SALDO FOR FATSALDOPRODUTO ACTIVE BEFORE UPDATE POSITION 0 AS "
    "BEGIN "
    "  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'PAUSA') = '1' AND OLD.DATA = '2026-03-10') THEN "
    "    UPDATE TESTE_PAUSA SET ID = ID; "
    "END",
};

struct CasoCorrida {
    const char* nome;
    const char* sql;  // the walking posting, on day 10 (10:8 and 12:10 before it)
    const char* saldos;
};

class SaldoCorrida : public ::testing::TestWithParam<CasoCorrida> {};

// The second workstation makes day 13 while the first's walk is held: it must
// wait for the first and then start from a day 12 that holds the first's
// quantity.
TEST_P(SaldoCorrida, ALaterDayMadeDuringTheWalkKeepsTheWalkersQuantity)
{
    const CasoCorrida& caso = GetParam();
    TKxTestDatabase db;
    db.Execute(kCadastrosCorrida);
    ASSERT_EQ(Saldos(db.Connection()).toStdString(), "10:8.000000 12:10.000000");
    TKxConnection* pausa = db.NewConnection();
    TKxConnection* primeira = db.NewConnection();
    TKxConnection* segunda = db.NewConnection();

    pausa->StartTransaction();
    kxsql::Exec(pausa, QStringLiteral("UPDATE TESTE_PAUSA SET ID = ID"));

    QString erroPrimeira;
    std::thread walk([&] {
        try {
            primeira->StartTransaction();
            kxsql::Select(primeira, QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'PAUSA', '1') "
                                                   "FROM RDB$DATABASE"));
            kxsql::Exec(primeira, QString::fromLatin1(caso.sql));
            primeira->Commit();
        } catch (const EKxError& e) {
            erroPrimeira = e.Message();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::atomic<bool> terminou{false};
    QString erroSegunda;
    std::thread outra([&] {
        erroSegunda = PostaComRetentativa(segunda, [&] { Entrada(segunda, 13, 1); });
        terminou = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(terminou) << "day 13 was made while the walk from day 10 was under way";
    pausa->Rollback();
    walk.join();
    outra.join();
    EXPECT_EQ(erroPrimeira.toStdString(), "");
    EXPECT_EQ(erroSegunda.toStdString(), "");
    EXPECT_EQ(Saldos(db.Connection()).toStdString(), caso.saldos);
}

INSTANTIATE_TEST_SUITE_P(
    Caminhos, SaldoCorrida,
    ::testing::Values(
        CasoCorrida{"NovoMovimento",
                    "INSERT INTO FATMOVESTOQUE (FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, TIPOLANCAMENTO) "
                    "VALUES (1, 'P-1', '2026-03-10 10:00:00', 3, 'E')",
                    "10:11.000000 12:13.000000 13:14.000000"},
        CasoCorrida{"MovimentoAlterado", "UPDATE FATMOVESTOQUE SET QUANTENTRADA = 6 WHERE PK_MOVESTOQUE = 902",
                    "10:11.000000 12:13.000000 13:14.000000"},
        CasoCorrida{"MovimentoExcluido", "DELETE FROM FATMOVESTOQUE WHERE PK_MOVESTOQUE = 902",
                    "10:5.000000 12:7.000000 13:8.000000"}),
    [](const ::testing::TestParamInfo<CasoCorrida>& info) { return std::string(info.param.nome); });

// A posting on the day of the last row takes that row by the update that
// adds to it. Another workstation may make a later day between the posting's
// read of the last row and its update (here the update is held in the test's
// trigger, before it takes the row): the later day must end up with the
// posting's quantity too, and the posting's own day must get it only once,
// whether the posting goes on or reruns on an update conflict.
TEST(SaldoCorridaNoDia, ALaterDayMadeBeforeTheDaysRowIsTakenGetsTheQuantityOnce)
{
    QStringList cadastros = kCadastrosCorrida;
    cadastros.removeIf([](const QString& sql) { return sql.contains(QLatin1String("(903,")); });
    TKxTestDatabase db;
    db.Execute(cadastros);
    ASSERT_EQ(Saldos(db.Connection()).toStdString(), "10:8.000000");
    TKxConnection* pausa = db.NewConnection();
    TKxConnection* primeira = db.NewConnection();
    TKxConnection* segunda = db.NewConnection();

    pausa->StartTransaction();
    kxsql::Exec(pausa, QStringLiteral("UPDATE TESTE_PAUSA SET ID = ID"));

    QString erroPrimeira;
    std::thread noDia([&] {
        erroPrimeira = PostaComRetentativa(primeira, [&] {
            kxsql::Select(primeira, QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'PAUSA', '1') "
                                                   "FROM RDB$DATABASE"));
            Entrada(primeira, 10, 3);
        });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QString erroSegunda;
    std::thread depois([&] { erroSegunda = PostaComRetentativa(segunda, [&] { Entrada(segunda, 13, 1); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pausa->Rollback();
    noDia.join();
    depois.join();
    EXPECT_EQ(erroPrimeira.toStdString(), "");
    EXPECT_EQ(erroSegunda.toStdString(), "");
    EXPECT_EQ(Saldos(db.Connection()).toStdString(), "10:11.000000 13:12.000000");
}

} // namespace

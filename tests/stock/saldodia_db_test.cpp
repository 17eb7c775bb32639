// A posting on the day of an existing balance row takes no lock row: its
// update of that row and the later ones is what serialises it. A day's first
// posting must then still wait for a posting in progress elsewhere on the day
// it starts from, and the other way round, or the new day's row would start
// from a balance that misses it.
#include "kxconnection.h"
#include "kxexception.h"
#include "testdatabase.h"
#include "wfsql.h"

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
    wfsql::Exec(conexao,
                QStringLiteral("INSERT INTO FATMOVESTOQUE (FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
                               "TIPOLANCAMENTO) VALUES (1, 'P-1', :DATA, :Q, 'E')"),
                {{QStringLiteral("DATA"), QDateTime(QDate(2026, 3, dia), QTime(10, 0))},
                 {QStringLiteral("Q"), quantidade}});
}

QString Saldos(TKxConnection* conexao)
{
    QStringList partes;
    for (const wfsql::TRow& linha : wfsql::Select(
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
    std::atomic<int> conflitos{0};
    QString erro;
    std::thread outra([&] {
        for (int tentativa = 0; tentativa < 20; ++tentativa) {
            try {
                segunda->StartTransaction();
                Entrada(segunda, caso.diaSegunda, 1);
                segunda->Commit();
                break;
            } catch (const EKxDatabaseError& e) {
                try {
                    segunda->Rollback();
                } catch (const EKxError&) {
                }
                if (!e.IsUpdateConflict()) {
                    erro = e.Message();
                    break;
                }
                ++conflitos;
            } catch (const EKxError& e) {
                erro = e.Message();
                break;
            }
        }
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

} // namespace

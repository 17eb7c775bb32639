// Workstations posting the same product and place at once: no quantity is
// lost, no first posting of a day fails on a repeated key, and a conflict is
// only ever an update conflict the save retries whole.
#include "fbdatabase.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxschema.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Four stations making twelve postings each, 48 in all, give the totals checked in Confere.
constexpr int kEstacoes = 4;
constexpr int kPostagens = 12;

// The one product P-1 and the one stock place 1 that every posting uses.
const QStringList kCadastros{
    "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P-1', 'PARAFUSO')",
    "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
};

// Station i's posting n: an entry of n + 1 units at 2 + i, or every third one
// an exit of 1; each posting also reserves 1 on an item of its own and
// consumes half of it. Every posting falls on the same day, so all of them
// race for that day's first balance row.
void Posta(TKxConnection* conexao, int estacao, int n)
{
    // n = 2, 5, 8 and 11 are the exits, so each station makes four exits and eight entries.
    const bool saida = n % 3 == 2;
    // The movement key is taken first so the same key goes into the movement row and into the
    // average-cost call for it.
    const qint64 mov = conexao->NextID(QStringLiteral("FATMOVESTOQUE"), false);
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, "
                               "QUANTENTRADA, QUANTSAIDA, TIPOLANCAMENTO, VLRUNITPRODUTO) "
                               "VALUES (:K, 1, 'P-1', '2026-03-10 10:00:00', :E, :S, :T, :V)"),
                {{"K", mov},
                 {"E", saida ? 0 : n + 1},
                 {"S", saida ? 1 : 0},
                 {"T", saida ? "S" : "E"},
                 {"V", 2 + estacao}});
    // The note number estacao * 100 + n differs for every posting, since n stays below 100; the
    // cost posting repeats the movement's quantity and unit value, typed VE for an exit and CO for
    // an entry.
    kxsql::Exec(conexao,
                QStringLiteral("EXECUTE PROCEDURE SP_PRECOMEDIO 'PERM', '2026-03-10', 1, NULL, :NOTA, 0, 'P-1', "
                               ":TIPO, :Q, NULL, :V, :MOV"),
                {{"NOTA", estacao * 100 + n},
                 {"TIPO", saida ? "VE" : "CO"},
                 {"Q", saida ? 1 : n + 1},
                 {"V", 2 + estacao},
                 {"MOV", mov}});
    // The reservation item key follows the same rule, so each posting adds an item of its own: 1
    // reserved, then 0.5 consumed, leaving 0.5 open per posting.
    const int item = estacao * 100 + n;
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO PRODUTORESERVAITEM (FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, "
                               "QTDRESERVA, ORIGEM) VALUES (:I, 'P-1', 1, 1, 'PV')"),
                {{"I", item}});
    kxsql::Exec(conexao, QStringLiteral("UPDATE PRODUTORESERVAITEM SET QTDBAIXADO = 0.5 WHERE FK_ITEMPEDIDONOTA = :I"),
                {{"I", item}});
}

// Runs the stations, each retrying a posting whole on an update conflict.
// Returns every other error met.
QStringList Estacoes(const TFbConnectParams& params, std::atomic<int>& conflitos)
{
    // guarda serialises the appends to erros from the station threads; prontas counts the stations
    // that are past opening their connection.
    std::mutex guarda;
    QStringList erros;
    std::atomic<int> prontas{0};
    // Each station works on a connection of its own, built from the shared parameters.
    const auto estacao = [&](int indice) {
        TKxConnection conexao;
        conexao.SetServer(params.Server);
        conexao.SetDataBase(params.Database);
        conexao.SetUserName(params.UserName);
        conexao.SetPassword(params.Password);
        try {
            conexao.Open();
        } catch (const EKxError& e) {
            std::lock_guard<std::mutex> lock(guarda);
            erros << e.Message();
            ++prontas;
            return;
        }
        ++prontas;
        // Spin until every station is connected, so the postings start together and really
        // overlap.
        while (prontas < kEstacoes)
            std::this_thread::yield();
        for (int n = 0; n < kPostagens; ++n) {
            // A conflict rolls the whole posting back and starts it again from StartTransaction;
            // up to 200 retries are granted (201 attempts), after which the conflict is recorded
            // like any other error and the station goes on to its next posting.
            for (int tentativa = 0;; ++tentativa) {
                try {
                    conexao.StartTransaction();
                    Posta(&conexao, indice, n);
                    conexao.Commit();
                    break;
                } catch (const EKxDatabaseError& e) {
                    try {
                        // A failing rollback is swallowed so the original error is the one
                        // handled.
                        conexao.Rollback();
                    } catch (const EKxError&) {
                    }
                    if (e.IsUpdateConflict() && tentativa < 200) {
                        ++conflitos;
                        continue;
                    }
                    std::lock_guard<std::mutex> lock(guarda);
                    // Any other database error is recorded by its server message and that posting
                    // is given up; the station's later postings still run.
                    erros << e.ServerMessage();
                    break;
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kEstacoes; ++i)
        threads.emplace_back(estacao, i);
    // Every thread is joined before erros is returned, so no station is still appending to it.
    for (std::thread& t : threads)
        t.join();
    return erros;
}

QString Texto(TKxConnection* conexao, const char* sql)
{
    const auto linhas = kxsql::Select(conexao, QString::fromLatin1(sql));
    return linhas.isEmpty() || linhas[0][0].isNull() ? QStringLiteral("<none>") : linhas[0][0].toString();
}

// Renders every cost row as quantity/unit cost/total in date and key order, joined by spaces, so
// two histories compare as one string.
QString HistoricoCusto(TKxConnection* conexao)
{
    QStringList partes;
    for (const kxsql::TRow& linha : kxsql::Select(
             conexao, QStringLiteral("SELECT CAST(QTDETOTAL AS VARCHAR(30)) || '/' || CAST(CUSTOMEDIOUNIT AS "
                                     "VARCHAR(30)) || '/' || CAST(CUSTOMEDIOTOTAL AS VARCHAR(30)) FROM FATPRECOMEDIO "
                                     "ORDER BY DATA, PK_PRECOMEDIO")))
        partes << linha[0].toString();
    return partes.join(QLatin1Char(' '));
}

void Confere(TKxConnection* conexao)
{
    // Per station: entries 1+2+4+5+7+8+10+11 = 48, exits 4.
    const int saldo = kEstacoes * (48 - 4);
    // The expected balance is 4 × (48 − 4) = 176 units, written at six decimals.
    EXPECT_EQ(Texto(conexao, "SELECT CAST(SALDO AS VARCHAR(30)) FROM FATSALDOPRODUTO"),
              QStringLiteral("%1.000000").arg(saldo));
    // Every posting shares one product, place and day, so exactly one balance row may exist.
    EXPECT_EQ(Texto(conexao, "SELECT COUNT(*) FROM FATSALDOPRODUTO"), "1");
    // The reservation total must equal what the items still hold open, and each posting leaves 0.5
    // open: 48 × 0.5 = 24.
    EXPECT_EQ(Texto(conexao, "SELECT CAST(QTDRESERVA AS VARCHAR(30)) FROM PRODUTORESERVA"),
              Texto(conexao, "SELECT CAST(SUM(QTDRESERVA - QTDBAIXADO) AS VARCHAR(30)) FROM PRODUTORESERVAITEM"));
    EXPECT_EQ(Texto(conexao, "SELECT CAST(QTDRESERVA AS VARCHAR(30)) FROM PRODUTORESERVA"),
              QStringLiteral("%1.000000").arg(kEstacoes * kPostagens / 2));

    // The last cost row holds the whole balance, and valuing every row again
    // from the first changes nothing.
    EXPECT_EQ(Texto(conexao, "SELECT FIRST 1 CAST(QTDETOTAL AS VARCHAR(30)) FROM FATPRECOMEDIO "
                             "ORDER BY DATA DESC, PK_PRECOMEDIO DESC"),
              QStringLiteral("%1.000000").arg(saldo));
    // One cost row per posting: 4 × 12 = 48.
    EXPECT_EQ(Texto(conexao, "SELECT COUNT(*) FROM FATPRECOMEDIO"), QString::number(kEstacoes * kPostagens));
    const QString antes = HistoricoCusto(conexao);
    // Recalculating from a date before every row must reproduce each stored row exactly, so each
    // row's stored totals must already follow from the rows before it.
    kxsql::Exec(conexao, "EXECUTE PROCEDURE SP_PRECOMEDIOREFAZ('PERM', 1, 'P-1', '2000-01-01', 0)");
    EXPECT_EQ(HistoricoCusto(conexao), antes);
}

TEST(EstoqueConcorrente, WorkstationsOnOneEmbeddedDatabaseLoseNothing)
{
    // Embedded database: the parameters carry only the file path and the user, with no server.
    TKxTestDatabase db;
    db.Execute(kCadastros);
    TFbConnectParams params;
    params.Database = db.Path();
    params.UserName = QStringLiteral("SYSDBA");
    std::atomic<int> conflitos{0};
    // Conflicts are only counted: the count goes into the test report but is not asserted, while
    // any other error fails the test.
    const QStringList erros = Estacoes(params, conflitos);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    ::testing::Test::RecordProperty("conflitos", conflitos.load());
    Confere(db.Connection());
}

// The first posting of a product, place, day and company made by two
// workstations at once: the second waits for the first and then goes through,
// with neither a repeated-key error nor a conflict.
TEST(EstoqueConcorrente, TheSecondFirstPostingWaitsAndGoesThrough)
{
    TKxTestDatabase db;
    db.Execute(kCadastros);
    TKxConnection* primeira = db.NewConnection();
    TKxConnection* segunda = db.NewConnection();

    // The first transaction stays open holding its posting (1 unit at 2) while the second thread
    // tries station 1's posting 1 (2 units at 3) on the same day.
    primeira->StartTransaction();
    Posta(primeira, 0, 0);
    std::atomic<bool> terminou{false};
    QString erro;
    std::thread outra([&] {
        try {
            segunda->StartTransaction();
            Posta(segunda, 1, 1);
            segunda->Commit();
        } catch (const EKxError& e) {
            erro = e.Message();
        }
        terminou = true;
    });
    // After 300 ms the second posting must still be blocked behind the first's uncommitted rows,
    // neither finished nor failed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(terminou) << "the second posting did not wait for the first";
    // Committing the first releases the second, which must then commit with no error.
    primeira->Commit();
    outra.join();
    EXPECT_EQ(erro, QString());
    // Balance 1 + 2 = 3, open reservation 0.5 + 0.5 = 1, and the last cost row holds 3 units worth
    // 1 × 2 + 2 × 3 = 8.
    EXPECT_EQ(Texto(db.Connection(), "SELECT CAST(SALDO AS VARCHAR(30)) FROM FATSALDOPRODUTO"), "3.000000");
    EXPECT_EQ(Texto(db.Connection(), "SELECT CAST(QTDRESERVA AS VARCHAR(30)) FROM PRODUTORESERVA"), "1.000000");
    EXPECT_EQ(Texto(db.Connection(), "SELECT FIRST 1 CAST(QTDETOTAL AS VARCHAR(30)) || '/' || "
                                     "CAST(CUSTOMEDIOTOTAL AS VARCHAR(30)) FROM FATPRECOMEDIO "
                                     "ORDER BY DATA DESC, PK_PRECOMEDIO DESC"),
              "3.000000/8.0000");
}

TEST(EstoqueConcorrente, WorkstationsThroughTheServerLoseNothing)
{
    // Runs only when a server is named in the environment; the directory variable then becomes
    // required.
    const QString server = qEnvironmentVariable("KOVA_TEST_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "KOVA_TEST_SERVER is not set";
    const QString dir = qEnvironmentVariable("KOVA_TEST_SERVER_DIR");
    ASSERT_FALSE(dir.isEmpty()) << "KOVA_TEST_SERVER_DIR is not set";

    TFbConnectParams params;
    params.Server = server;
    // A fresh database file with a random name in the server's directory, so runs never share
    // data.
    params.Database =
        dir + QStringLiteral("/estoque-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb");
    params.UserName = qEnvironmentVariable("KOVA_TEST_SERVER_USER", QStringLiteral("SYSDBA"));
    params.Password = qEnvironmentVariable("KOVA_TEST_SERVER_PASSWORD");
    TKxSchema::CreateDatabase(params, false);
    {
        // The default connection is cleared before principal exists and again before it is
        // destroyed, so the default never points at a dead object; in between, principal is the
        // default.
        TKxConnection::SetDefault(nullptr);
        TKxConnection principal;
        TKxConnection::SetDefault(&principal);
        principal.SetServer(params.Server);
        principal.SetDataBase(params.Database);
        principal.SetUserName(params.UserName);
        principal.SetPassword(params.Password);
        // The registrations go in through principal before any station connects.
        for (const QString& sql : kCadastros)
            kxsql::Exec(&principal, sql);

        std::atomic<int> conflitos{0};
        const QStringList erros = Estacoes(params, conflitos);
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        ::testing::Test::RecordProperty("conflitos", conflitos.load());
        Confere(&principal);
        principal.Close();
        TKxConnection::SetDefault(nullptr);
    }
    // The database file is dropped through a separate attachment once principal is closed.
    TFbDatabase cleanup;
    cleanup.Attach(params);
    cleanup.Drop();
}

}  // namespace

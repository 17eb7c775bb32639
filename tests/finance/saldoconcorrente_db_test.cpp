// Workstations posting to one account at once, many of them back-dated: each
// movement is saved once, no amount is lost and every day's balance equals a
// rebuild from the movements. A posting that loses a race is rerun whole by
// the ledger's retry helper.
#include "finmovctacorr.h"
#include "finretry.h"
#include "razao_fixture.h"

#include "fbdatabase.h"
#include "kxexception.h"
#include "kxschema.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace razaotest;

// Two stations of forty postings each: Confere expects 2 × 40 = 80 movement rows, 80 distinct
// document numbers and 80 occurrence rows.
constexpr int kEstacoes = 2;
constexpr int kPostagens = 40;

QDate Dia(int dia)
{
    return QDate(2025, 3, dia);
}

// Station e's posting n: dates jump back and forth over March; every third
// posting a debit; every fourth one already reconciled two days later.
struct Postagem {
    QDate data;
    QString tipo;
    TKxDecimal valor;
    int situacao;
};

Postagem Da(int estacao, int n)
{
    Postagem p;
    // Day 1 + (7n + 3e) mod 25 stays within March 1 to 25; station 0 goes to days 1, 8, 15, 22 and
    // then back to day 4 at n = 4, so later postings land before earlier ones.
    p.data = Dia(1 + (n * 7 + estacao * 3) % 25);
    p.tipo = n % 3 == 2 ? QStringLiteral("D") : QStringLiteral("C");
    // The raw figure (n + 1) × 10101 + 7e differs for every posting of both stations, e.g. 10101
    // for station 0's first and 10108 for station 1's, so a lost or doubled amount shows in the
    // totals.
    p.valor = TKxDecimal(qint64(n + 1) * 10101 + estacao * 7, 4);
    // Postings 3, 7, 11 and so on of each station get situation 2, and Posta then fills
    // DTCONCILIACAO two days after the movement date.
    p.situacao = n % 4 == 3 ? 2 : 1;
    return p;
}

void Posta(TKxConnection* conexao, int estacao, int n)
{
    const Postagem p = Da(estacao, n);
    // The key is drawn inside Posta, so each rerun by the retry helper takes a new key rather than
    // reusing the one of the lost attempt.
    const qint64 chave = conexao->NextID(QStringLiteral("FINMOVCTACORR"), false);
    // Company 1 and account 1 are fixed for every station, so all postings compete for one
    // account; FK_ORIGEMDOCID (1000e + n) and NUMDOCTO "E<e>-<n>" are unique per posting, which
    // Confere's distinct count relies on.
    kxsql::Exec(conexao,
                QStringLiteral("INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, "
                               "VALORMOVTO, TIPOMOVTO, FK_SITUACAO, DTCONCILIACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, "
                               "FK_TIPODOC, NUMDOCTO) VALUES (:K, 1, 1, :D, :V, :T, :S, :DC, 50, :ID, 1, :N)"),
                {{"K", chave},
                 {"D", p.data},
                 {"V", QVariant::fromValue(p.valor)},
                 {"T", p.tipo},
                 {"S", p.situacao},
                 {"DC", p.situacao == 2 ? QVariant(p.data.addDays(2)) : QVariant()},
                 {"ID", estacao * 1000 + n},
                 {"N", QStringLiteral("E%1-%2").arg(estacao).arg(n)}});
    // Confere expects one FINMOVCTAOCORRENCIA row per posting, so this write sits in the same
    // rerun unit as the insert.
    TfinMovCtaCorr::GravaOcorrenciaMovimento(chave, p.situacao, QStringLiteral("TESTE"), conexao);
}

// Runs the stations at once; each posting goes through the retry helper.
// Returns every error that reached a station.
QStringList Estacoes(const TFbConnectParams& params, std::atomic<int>& tentativas)
{
    // guarda serialises appends to erros, which every station thread shares.
    std::mutex guarda;
    QStringList erros;
    // prontas counts stations that finished opening, successfully or not, so all stations start
    // posting together.
    std::atomic<int> prontas{0};
    const auto estacao = [&](int indice) {
        // Each station opens its own connection inside its thread; none is shared between threads.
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
            // Counting a station that failed to open keeps the others from waiting forever in the
            // loop below.
            ++prontas;
            return;
        }
        ++prontas;
        while (prontas < kEstacoes)
            std::this_thread::yield();
        for (int n = 0; n < kPostagens; ++n) {
            try {
                // The whole posting, key included, is the unit the helper reruns; as
                // OnlyALostRaceIsRerun shows with 3, the last argument caps the runs, here at 50.
                TFinRetry::Executa(
                    &conexao,
                    [&] {
                        // Every run counts, first tries included, so attempts minus 80 is the
                        // number of reruns recorded as the "reruns" property.
                        ++tentativas;
                        Posta(&conexao, indice, n);
                    },
                    50);
            } catch (const EKxError& e) {
                // An error that outlives the reruns is kept and the station goes on with its next
                // posting, so one failure does not hide later ones.
                std::lock_guard<std::mutex> lock(guarda);
                erros << e.Message();
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kEstacoes; ++i)
        threads.emplace_back(estacao, i);
    for (std::thread& t : threads)
        t.join();
    return erros;
}

// Runs through a single connection after all station threads have joined.
void Confere(TKxConnection* conexao)
{
    // Each posting saved once.
    EXPECT_EQ(kxsql::Select(conexao, "SELECT COUNT(*), COUNT(DISTINCT NUMDOCTO) FROM FINMOVCTACORR")[0],
              (kxsql::TRow{kEstacoes * kPostagens, kEstacoes * kPostagens}));
    EXPECT_EQ(kxsql::Select(conexao, "SELECT COUNT(*) FROM FINMOVCTAOCORRENCIA")[0][0].toInt(),
              kEstacoes * kPostagens);
    // No amount lost: the last day holds every posting.
    TKxDecimal total(0, 4);
    TKxDecimal conciliado(0, 4);
    // The expected totals are rebuilt from Da with the same formula the stations posted, not read
    // back from the database.
    for (int e = 0; e < kEstacoes; ++e) {
        for (int n = 0; n < kPostagens; ++n) {
            const Postagem p = Da(e, n);
            // Credits add and debits subtract; situation-2 postings also add to the reconciled
            // total.
            const TKxDecimal v = p.tipo == QLatin1String("C") ? p.valor : -p.valor;
            total += v;
            if (p.situacao == 2)
                conciliado += v;
        }
    }
    // Day 31 lies after the last movement date (25) and the last reconciliation date (25 + 2 =
    // 27), so it carries every posting; the second argument 0 gives the figure checked against the
    // full total and 1 the one checked against the reconciled total.
    EXPECT_EQ(Guardado(conexao, 1, 0, Dia(31)), total.Rescaled(4).ToString());
    EXPECT_EQ(Guardado(conexao, 1, 1, Dia(31)), conciliado.Rescaled(4).ToString());
    // Starting on the day before March 1 also compares the day before any movement.
    const QStringList diferencas = Diferencas(conexao, {1}, Dia(1).addDays(-1), Dia(31));
    EXPECT_TRUE(diferencas.isEmpty()) << diferencas.join('\n').toStdString();
}

TEST(SaldoConcorrente, WorkstationsOnOneEmbeddedDatabaseLoseNothing)
{
    // The embedded test database: no server and no password are set.
    TKxTestDatabase db;
    TFbConnectParams params;
    params.Database = db.Path();
    params.UserName = QStringLiteral("SYSDBA");
    std::atomic<int> tentativas{0};
    const QStringList erros = Estacoes(params, tentativas);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    ::testing::Test::RecordProperty("reruns", tentativas.load() - kEstacoes * kPostagens);
    Confere(db.Connection());
}

TEST(SaldoConcorrente, WorkstationsThroughTheServerLoseNothing)
{
    const QString server = qEnvironmentVariable("KOVA_TEST_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "KOVA_TEST_SERVER is not set";
    const QString dir = qEnvironmentVariable("KOVA_TEST_SERVER_DIR");
    ASSERT_FALSE(dir.isEmpty()) << "KOVA_TEST_SERVER_DIR is not set";

    TFbConnectParams params;
    params.Server = server;
    // A fresh UUID in the file name gives each run its own database on the shared server; Id128
    // writes it as 32 hex digits without braces or dashes.
    params.Database =
        dir + QStringLiteral("/razao-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb");
    params.UserName = qEnvironmentVariable("KOVA_TEST_SERVER_USER", QStringLiteral("SYSDBA"));
    params.Password = qEnvironmentVariable("KOVA_TEST_SERVER_PASSWORD");
    TKxSchema::CreateDatabase(params, false);
    {
        // principal is the default connection inside this block, and anterior is put back at its
        // end so later tests see the earlier default.
        TKxConnection* anterior = TKxConnection::GetDefault();
        TKxConnection principal;
        TKxConnection::SetDefault(&principal);
        principal.SetServer(params.Server);
        principal.SetDataBase(params.Database);
        principal.SetUserName(params.UserName);
        principal.SetPassword(params.Password);

        std::atomic<int> tentativas{0};
        const QStringList erros = Estacoes(params, tentativas);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        ::testing::Test::RecordProperty("reruns", tentativas.load() - kEstacoes * kPostagens);
        std::printf("server: %d reruns of %d postings\n", tentativas.load() - kEstacoes * kPostagens,
                    kEstacoes * kPostagens);
        Confere(&principal);
        // principal is closed before the database is attached and dropped below.
        principal.Close();
        TKxConnection::SetDefault(anterior);
    }
    // Dropping the per-run database removes its file from the server directory.
    TFbDatabase cleanup;
    cleanup.Attach(params);
    cleanup.Drop();
}

// A second posting to the account waits for the first one's commit instead
// of failing on the day row the first one made.
TEST(SaldoConcorrente, ASecondPostingWaitsForTheFirst)
{
    TKxTestDatabase db;
    TKxConnection* primeira = db.NewConnection();
    TKxConnection* segunda = db.NewConnection();
    // primeira's transaction stays open, holding its posting, until the commit below.
    primeira->StartTransaction();
    Posta(primeira, 0, 0);
    std::atomic<bool> terminou{false};
    QString erro;
    std::thread outra([&] {
        try {
            // Posting 1 of station 0 goes to day 8 on the same account 1 as posting 0 on day 1;
            // the helper runs with its default limit.
            TFinRetry::Executa(segunda, [&] { Posta(segunda, 0, 1); });
        } catch (const EKxError& e) {
            erro = e.Message();
        }
        terminou = true;
    });
    // After 300 ms the second thread must still be blocked; had it finished, it did not wait for
    // the first transaction.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(terminou) << "the second posting did not wait for the first";
    primeira->Commit();
    outra.join();
    // An empty message means no error reached the second thread once the first committed.
    EXPECT_EQ(erro, QString());
    const QStringList diferencas = Diferencas(db.Connection(), {1}, Dia(1), Dia(31));
    EXPECT_TRUE(diferencas.isEmpty()) << diferencas.join('\n').toStdString();
}

// Which failures the helper reruns: lost races only.
TEST(SaldoConcorrente, OnlyALostRaceIsRerun)
{
    TKxTestDatabase db;
    TKxConnection* c = db.Connection();
    struct Caso {
        const char* nome;
        const char* sql;
        int tentativas;
    };
    const Caso casos[] = {
        {"a refusal is not rerun", nullptr, 1},
        {"a repeated balance row is", "INSERT INTO FINCONTACORRENTESALDO VALUES (9, '0', '2025-03-01', 1)", 3},
        {"another repeated key is not", "INSERT INTO FINORIGEMDOC (PK_ORIGEMDOC) VALUES (50)", 1},
    };
    // This row makes the second case's insert collide on every run, so all three runs are used and
    // the error still escapes.
    db.Execute({"INSERT INTO FINCONTACORRENTESALDO VALUES (9, '0', '2025-03-01', 1)"});
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        int vezes = 0;
        EXPECT_THROW(TFinRetry::Executa(
                         c,
                         [&] {
                             ++vezes;
                             if (!caso.sql)
                                 throw EKxError(QStringLiteral("-Recusado"));
                             kxsql::Exec(c, QString::fromLatin1(caso.sql));
                         },
                         3),
                     EKxError);
        EXPECT_EQ(vezes, caso.tentativas);
        // After a failure the helper leaves no transaction open.
        EXPECT_FALSE(c->InTransaction());
    }
    // Inside the caller's transaction the caller reruns: it runs once.
    int vezes = 0;
    {
        // tx opens the caller's transaction; the helper runs the body once inside it and leaves it
        // open, as InTransaction shows.
        TKxTransacao tx(c);
        TFinRetry::Executa(c, [&] { ++vezes; });
        EXPECT_TRUE(c->InTransaction());
    }
    EXPECT_EQ(vezes, 1);
}

} // namespace

// Measures the account ledger on a fresh database on the disk (forced writes
// on). Writing: 10,000 movements posted to one account in date order, then
// 1,000 back-dated ones (up to 60 days back), ten movements per transaction,
// the database keeping the day balances by its triggers; beside them the same
// inserts by the same prepared statement into a twin table without triggers.
// The posting should stay within 3x of the twin. Reading: one account's
// balance at a date over 100,000 movements, beside a bare select of one row
// by its key; within 2x.
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxvalues.h"

#include "finmovctacorr.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>

#include <cstdio>

namespace {

const int kAdiante = KxBench::Tamanho(10000, 20);
const int kRetroativos = KxBench::Tamanho(1000, 10);
constexpr int kPorTransacao = 10;
const int kRodadas = KxBench::Tamanho(10, 2);
const int kLeituraMovimentos = KxBench::Tamanho(100000, 900);
const int kLeituras = KxBench::Tamanho(2000, 10);
const QDate kInicio(2024, 1, 1);

// One movement held in memory before writing; chave is both the row key and, as text, its document
// number.
struct TMov {
    qint64 chave;
    int conta;
    QDate data;
    TKxDecimal valor;
    QString tipo;
};

// Movement i of the forward run: about 28 a day over a year; movement j of
// the back-dated run: up to 60 days before the last day.
TMov Adiante(int i, int conta = 1)
{
    // Keys start at 1; 28 movements share a day, so i = 27 is on kInicio and i = 28 the day after.
    // Every third movement (i % 3 == 2) is a debit.
    return {i + 1, conta, kInicio.addDays(i / 28), TKxDecimal(10000 + qint64(i % 97) * 1234, 4),
            i % 3 == 2 ? QStringLiteral("D") : QStringLiteral("C")};
}

TMov Retroativo(int j)
{
    // The last forward day: with 10,000 movements, (10000 - 1) / 28 = 357 days after kInicio.
    const QDate ultimo = kInicio.addDays((kAdiante - 1) / 28);
    // Back-dated keys continue after the forward ones (j = 0 gets 10001). Days back are (j * 37) %
    // 60: 0, 37, 14 for j = 0, 1, 2, never more than 59.
    return {kAdiante + j + 1, 1, ultimo.addDays(-((j * 37) % 60)), TKxDecimal(5000 + qint64(j % 13) * 777, 4),
            j % 2 == 0 ? QStringLiteral("D") : QStringLiteral("C")};
}

// One prepared insert into a table, run ten rows per transaction.
class TGravador {
public:
    // The insert is prepared once, with the table name spliced in, and only the fixed names below
    // are passed.
    TGravador(TKxConnection& connection, const QString& tabela, int porTransacao = kPorTransacao)
        : m_transacao(connection.Database()), m_insert(connection.Database(), m_transacao), m_porTransacao(porTransacao)
    {
        m_insert.Prepare(QStringLiteral("INSERT INTO %1 (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, "
                                        "VALORMOVTO, TIPOMOVTO, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, "
                                        "FK_TIPODOC, NUMDOCTO) VALUES (?, 1, ?, ?, ?, ?, 1, 1000, 0, 1000, ?)")
                             .arg(tabela));
    }

    // Writes movements[de, ate) in chunks, one committed transaction each: de = 0, ate = 25, ten
    // per transaction gives 0–9, 10–19, 20–24. A failure rolls back only the open chunk, leaves
    // earlier commits in place and rethrows.
    void Grava(const std::vector<TMov>& movimentos, int de, int ate)
    {
        for (int i = de; i < ate; i += m_porTransacao) {
            m_transacao.Start();
            try {
                for (int k = i; k < qMin(ate, i + m_porTransacao); ++k) {
                    const TMov& m = movimentos[k];
                    m_insert.SetParam(0, m.chave);
                    m_insert.SetParam(1, m.conta);
                    m_insert.SetParam(2, m.data);
                    m_insert.SetParam(3, QVariant::fromValue(m.valor));
                    m_insert.SetParam(4, m.tipo);
                    m_insert.SetParam(5, QString::number(m.chave));
                    m_insert.Execute();
                }
                m_transacao.Commit();
            } catch (...) {
                if (m_transacao.IsActive())
                    m_transacao.Rollback();
                throw;
            }
        }
    }

private:
    // Declared before m_insert, so it is built first and can be handed to the statement's
    // constructor; it is restarted for each chunk.
    TFbTransaction m_transacao;
    TFbStatement m_insert;
    int m_porTransacao;
};

// First column of the first row as text, or an empty string when there are no rows or the value is
// NULL.
QString Texto(TKxConnection& c, const QString& sql, const QVariantMap& params = {})
{
    const auto linhas = kxsql::Select(&c, sql, params);
    return linhas.isEmpty() || linhas[0][0].isNull() ? QString() : linhas[0][0].toString();
}

// Both tables hold the same movements, and the stored balance of the last
// day is their signed sum.
bool Confere(TKxConnection& c, const QDate& ultimo)
{
    // Builds "signed sum/count" for account 1, credits positive and debits negative, so one string
    // comparison checks both totals.
    const QString soma = QStringLiteral(
        "SELECT CAST(SUM(IIF(TIPOMOVTO = 'C', VALORMOVTO, -VALORMOVTO)) AS VARCHAR(30)) || '/' || COUNT(*) FROM %1 "
        "WHERE FK_CONTACORRENTE = 1");
    const QString razao = Texto(c, soma.arg(QStringLiteral("FINMOVCTACORR")));
    const QString gemea = Texto(c, soma.arg(QStringLiteral("GEMEA_MOVCTACORR")));
    // The latest stored balance of account 1 on or before the date, among rows with CONCILIADO =
    // '0'.
    const QString saldo = Texto(c,
                                QStringLiteral("SELECT FIRST 1 CAST(VALORSALDO AS VARCHAR(30)) FROM "
                                               "FINCONTACORRENTESALDO WHERE FK_CONTACORRENTE = 1 AND CONCILIADO = '0' "
                                               "AND DTSALDO <= :D ORDER BY DTSALDO DESC"),
                                {{"D", ultimo}});
    // Fails when the two tables differ or the ledger's sum is not the stored balance followed by
    // the '/' before the count.
    if (razao != gemea || !razao.startsWith(saldo + QLatin1Char('/'))) {
        std::fprintf(stderr, "rows do not match: ledger %s, twin %s, balance %s\n", qPrintable(razao),
                     qPrintable(gemea), qPrintable(saldo));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    TKxScriptedMessageSink& sink = bench.Sink();
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("contacorrente.fdb"));
        TKxConnection& c = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        // The twin: same columns, key and indexes, no triggers.
        c.Database().ExecuteImmediate(QStringLiteral(
            "CREATE TABLE GEMEA_MOVCTACORR (PK_MOVCTACORR INTEGER NOT NULL PRIMARY KEY, FK_EMPRESAS INTEGER, "
            "FK_CONTACORRENTE INTEGER NOT NULL, DTMOVTO DATE NOT NULL, VALORMOVTO NUMERIC(18,4) NOT NULL, "
            "TIPOMOVTO CHAR(1) NOT NULL, FK_SITUACAO INTEGER NOT NULL, FK_ORIGEMDOC INTEGER, FK_ORIGEMDOCID INTEGER, "
            "FK_TIPODOC INTEGER, NUMDOCTO VARCHAR(30))"));
        // The twin gets the same two secondary indexes so the comparison differs only by the
        // triggers.
        c.Database().ExecuteImmediate(
            QStringLiteral("CREATE INDEX IX_GEMEA_MOVCTACORR_ORIGEM ON GEMEA_MOVCTACORR (FK_ORIGEMDOC, FK_ORIGEMDOCID)"));
        c.Database().ExecuteImmediate(
            QStringLiteral("CREATE INDEX IX_GEMEA_MOVCTACORR_CONTA ON GEMEA_MOVCTACORR (FK_CONTACORRENTE, DTMOVTO)"));
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);

        std::vector<TMov> adiante;
        for (int i = 0; i < kAdiante; ++i)
            adiante.push_back(Adiante(i));
        std::vector<TMov> retroativos;
        for (int j = 0; j < kRetroativos; ++j)
            retroativos.push_back(Retroativo(j));

        TGravador razao(c, QStringLiteral("FINMOVCTACORR"));
        TGravador gemea(c, QStringLiteral("GEMEA_MOVCTACORR"));
        // Rounds taken in turns, so that a change in the disk's pace falls on both.
        double razaoAdianteS = 0, gemeaAdianteS = 0, razaoRetroS = 0, gemeaRetroS = 0;
        // Each round writes the next slice: 10,000 / 10 = 1,000 movements, to each table.
        const int porRodada = kAdiante / kRodadas;
        for (int r = 0; r < kRodadas; ++r) {
            timer.restart();
            razao.Grava(adiante, r * porRodada, (r + 1) * porRodada);
            razaoAdianteS += timer.nsecsElapsed() / 1e9;
            timer.restart();
            gemea.Grava(adiante, r * porRodada, (r + 1) * porRodada);
            gemeaAdianteS += timer.nsecsElapsed() / 1e9;
        }
        // With 1,000 back-dated over 10 rounds, each round writes 100 more per table.
        const int retroPorRodada = kRetroativos / kRodadas;
        for (int r = 0; r < kRodadas; ++r) {
            timer.restart();
            razao.Grava(retroativos, r * retroPorRodada, (r + 1) * retroPorRodada);
            razaoRetroS += timer.nsecsElapsed() / 1e9;
            timer.restart();
            gemea.Grava(retroativos, r * retroPorRodada, (r + 1) * retroPorRodada);
            gemeaRetroS += timer.nsecsElapsed() / 1e9;
        }
        // Checked at the last forward day, which no back-dated movement passes, so that day's
        // balance must cover every movement.
        if (!Confere(c, adiante.back().data))
            return 1;

        const double razaoTotal = razaoAdianteS + razaoRetroS;
        const double gemeaTotal = gemeaAdianteS + gemeaRetroS;
        // The writing ratio is over totals of both phases, not the mean of the two phase ratios.
        const double escrita = razaoTotal / gemeaTotal;
        std::printf("%d movements to one account in date order, then %d back-dated up to 60 days, %d per "
                    "transaction\n",
                    kAdiante, kRetroativos, kPorTransacao);
        std::printf("in date order: ledger %.3f ms each, twin without triggers %.3f ms each (%.2fx)\n",
                    1000.0 * razaoAdianteS / kAdiante, 1000.0 * gemeaAdianteS / kAdiante,
                    razaoAdianteS / gemeaAdianteS);
        std::printf("back-dated:    ledger %.3f ms each, twin without triggers %.3f ms each (%.2fx)\n",
                    1000.0 * razaoRetroS / kRetroativos, 1000.0 * gemeaRetroS / kRetroativos,
                    razaoRetroS / gemeaRetroS);
        const bool escritaOk = escrita <= 3.0;
        std::printf("writing: %.2fx, ceiling 3x: %s\n", escrita, escritaOk ? "ok" : "MISSED");
        // The ledger's balances were checked against the movements above.
        KxBenchResultado("contacorrente/write", 1000.0 * razaoTotal / (kAdiante + kRetroativos),
                         1000.0 * gemeaTotal / (kAdiante + kRetroativos), "ms", TKxBenchMeta::Razao(3), true);

        // Reading: another account with 100,000 movements over about three years.
        {
            // Account 2 gets keys from 1,000,000 on and 90 movements a day, so 100,000 movements
            // span 1,111 days.
            std::vector<TMov> muitos;
            for (int i = 0; i < kLeituraMovimentos; ++i) {
                TMov m = Adiante(i, 2);
                m.chave = 1000000 + i;
                m.data = kInicio.addDays(i / 90);
                muitos.push_back(m);
            }
            // Loaded a thousand per transaction and timed only for the printout.
            TGravador carga(c, QStringLiteral("FINMOVCTACORR"), 1000);
            timer.restart();
            carga.Grava(muitos, 0, kLeituraMovimentos);
            std::printf("%d movements of the second account loaded in %.1f s\n", kLeituraMovimentos,
                        timer.elapsed() / 1000.0);
        }
        // Days with movements in account 2; read dates are taken modulo this so they stay inside
        // the loaded span.
        const int dias = kLeituraMovimentos / 90;
        // Warm-up of both statements.
        TfinMovCtaCorr::SaldoInicialContas({QStringLiteral("2")}, 0, kInicio.addDays(dias / 2), QDate(), QDate(),
                                           false, &c);
        // Warm-up read of key 1,000,001, which the load above wrote.
        Texto(c, QStringLiteral("SELECT VALORMOVTO FROM FINMOVCTACORR WHERE PK_MOVCTACORR = :K"), {{"K", 1000001}});
        double saldoS = 0, selectS = 0;
        TKxDecimal soma;
        for (int r = 0; r < kRodadas; ++r) {
            timer.restart();
            // Round r reads i = r, r + kRodadas, ...: 2,000 reads over 10 rounds is 200 per round,
            // interleaved with the key selects.
            for (int i = r; i < kLeituras; i += kRodadas)
                soma += TfinMovCtaCorr::SaldoInicialContas({QStringLiteral("2")}, 0, kInicio.addDays(i % dias),
                                                           QDate(), QDate(), false, &c);
            saldoS += timer.nsecsElapsed() / 1e9;
            timer.restart();
            for (int i = r; i < kLeituras; i += kRodadas)
                Texto(c, QStringLiteral("SELECT VALORMOVTO FROM FINMOVCTACORR WHERE PK_MOVCTACORR = :K"),
                      {{"K", 1000000 + (i * 37) % kLeituraMovimentos}});
            selectS += timer.nsecsElapsed() / 1e9;
        }
        const double leitura = saldoS / selectS;
        const bool leituraOk = leitura <= 2.0;
        std::printf("balance at a date over %d movements: %.3f ms; one row by its key: %.3f ms\n",
                    kLeituraMovimentos, 1000.0 * saldoS / kLeituras, 1000.0 * selectS / kLeituras);
        std::printf("reading: %.2fx, ceiling 2x: %s\n", leitura, leituraOk ? "ok" : "MISSED");
        // The sum only shows whether any balance read was nonzero.
        if (soma.IsZero())
            std::printf("(every balance read was 0)\n");
        // A balance and a row read by its key are not the same result: nothing to compare.
        KxBenchResultado("contacorrente/read", 1000.0 * saldoS / kLeituras, 1000.0 * selectS / kLeituras, "ms",
                         TKxBenchMeta::Razao(2), std::nullopt);
        // Prints whatever the scripted sink collected during the run, joined by '|'.
        if (sink.Count() > 0)
            std::printf("messages: %s\n", qPrintable(sink.Texts().join(QLatin1Char('|'))));
        // Clears the default connection before banco leaves scope on return.
        TKxConnection::SetDefault(nullptr);
        // Exits with 2 when either ceiling is missed; errors exit with 1 in the handlers below.
        return escritaOk && leituraOk ? 0 : 2;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

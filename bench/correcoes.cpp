// Measures two data corrections on a fresh database on the disk (forced
// writes on), each beside the same statements and commits run as plain
// prepared calls in the same run:
// - the average-cost rebuild of a period over 100,000 stock movements of one
//   company, through the database procedure and through the simplified
//   computation, committing every 1,000 movements;
// - the bank balance rebuild over 100,000 bank movements, one transaction.
// Each correction should stay within 2x of its plain calls. An argument
// gives another number of movements.
#include "benchcomum.h"
#include "estoque.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxvalues.h"
#include "patchmanager.h"
#include "patchrecalcprecomediopordata.h"
#include "patchrecalcsaldocontcorr.h"
#include "patchrequisicoes.h"

#include <QDate>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

// Loads stock and bank movements with their balance triggers off, then times two corrections run
// through the patch manager against plain prepared statements that do the same deletes, reads,
// procedure calls and commits. The average-cost correction runs twice, once for each value of
// CONFIGGERAL.TABPRECOMEDIOSIMP. RecalculoPlano mirrors both branches: for each movement it either
// calls SP_PRECOMEDIO or computes the weighted average itself and inserts the FATPRECOMEDIO row.
// SaldosPlano mirrors the bank balance rebuild through SP_ATTSALDOCTACORR. Rounds alternate the
// two versions, medians are held to a 2x ceiling, and a summary of the rewritten table must match
// after both.
const int kProdutos = KxBench::Tamanho(100, 4);
constexpr int kContas = 10;
constexpr int kPorTransacao = 1000;
const int kRodadas = KxBench::Tamanho(3, 1);
// All stock movements are dated inside this 90-day period, and the filter handed to the correction
// uses the same bounds.
const QDate kInicio(2026, 1, 1);
const QDate kFim(2026, 3, 31);

// Wraps a TKxDecimal built from integer units and a scale in a QVariant, the form in which the
// loaders bind decimal parameters.
QVariant Dec(qint64 unidades, int escala)
{
    return QVariant::fromValue(TKxDecimal(unidades, escala));
}

// Rows loaded by one prepared insert, in one transaction, with the table's
// balance trigger off: only the corrections are timed.
void Carrega(TKxConnection& c, const QString& gatilho, const QString& sql, int total,
             const std::function<void(TFbStatement&, int)>& preenche)
{
    // The trigger is switched off before the load's transaction starts and on again only after it
    // commits, so no loaded row fires it.
    c.Database().ExecuteImmediate(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(gatilho));
    TFbTransaction transacao(c.Database());
    TFbStatement insere(c.Database(), transacao);
    insere.Prepare(sql);
    transacao.Start();
    // preenche binds every parameter of row i on the one prepared statement, then the row executes
    // in the same transaction.
    for (int i = 0; i < total; ++i) {
        preenche(insere, i);
        insere.Execute();
    }
    transacao.Commit();
    c.Database().ExecuteImmediate(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(gatilho));
}

// One fetched row, with columns in the query's select order.
struct TLinha {
    QVector<QVariant> v;
};

// Reads the whole result into memory before returning, so callers hold every row before they start
// writing in the same transaction.
std::vector<TLinha> Le(TFbStatement& consulta)
{
    std::vector<TLinha> linhas;
    consulta.Execute();
    while (consulta.Fetch()) {
        TLinha linha;
        consulta.TakeRow(linha.v);
        linhas.push_back(std::move(linha));
    }
    return linhas;
}

// Takes a decimal-typed value as is and otherwise parses its text; NULL, and text that fails to
// parse, both give the default TKxDecimal.
TKxDecimal Decimal(const QVariant& v)
{
    if (v.isNull())
        return TKxDecimal();
    if (v.metaType() == QMetaType::fromType<TKxDecimal>())
        return v.value<TKxDecimal>();
    TKxDecimal d;
    TKxDecimal::TryParse(v.toString(), &d);
    return d;
}

// Rows come ordered by product, then date, then key, so each product's movements arrive together
// and in sequence; the simplified branch of RecalculoPlano relies on this to load a product's
// opening figures only once.
const char* const kSelecionaMovimentos =
    "SELECT L.FK_EMPRESAS, M.FK_PRODUTO, M.DATA, M.PK_MOVESTOQUE, M.TIPOLANCAMENTO, M.QUANTENTRADA, "
    "M.QUANTSAIDA, M.VLRUNITPRODUTO, M.FK_CONTROLEINTERNOADJ "
    "FROM FATMOVESTOQUE M JOIN FATLOCALESTOQUE L ON L.PK_LOCALESTOQUE = M.FK_LOCALESTOQUE "
    "WHERE L.FK_EMPRESAS = ? AND M.DATA >= ? AND M.DATA < ? ORDER BY L.FK_EMPRESAS, M.FK_PRODUTO, M.DATA, "
    "M.PK_MOVESTOQUE";

// The period's rebuild as plain prepared calls: the same delete and commit,
// the same read, one procedure call or one insert per movement, a commit
// every 1,000.
void RecalculoPlano(TKxConnection& c, bool simplificada)
{
    // The delete is committed on its own before the read and the per-movement work begin in a new
    // transaction.
    TFbTransaction transacao(c.Database());
    transacao.Start();
    TFbStatement apaga(c.Database(), transacao);
    apaga.Prepare(QStringLiteral(
        "DELETE FROM FATPRECOMEDIO WHERE FK_MOVESTOQUE IN (SELECT M.PK_MOVESTOQUE FROM FATMOVESTOQUE M "
        "JOIN FATLOCALESTOQUE L ON L.PK_LOCALESTOQUE = M.FK_LOCALESTOQUE WHERE L.FK_EMPRESAS = ? AND M.DATA >= ? "
        "AND M.DATA < ?)"));
    // The end bound is midnight after kFim and the queries use M.DATA < ?, so movements at any
    // time on 2026-03-31 are included.
    const QDateTime de(kInicio, QTime(0, 0)), ate(kFim.addDays(1), QTime(0, 0));
    apaga.SetParam(0, 1);
    apaga.SetParam(1, de);
    apaga.SetParam(2, ate);
    apaga.Execute();
    transacao.Commit();
    transacao.Start();
    TFbStatement consulta(c.Database(), transacao);
    consulta.Prepare(QString::fromLatin1(kSelecionaMovimentos));
    consulta.SetParam(0, 1);
    consulta.SetParam(1, de);
    consulta.SetParam(2, ate);
    const std::vector<TLinha> movimentos = Le(consulta);
    TFbStatement procedimento(c.Database(), transacao);
    // Three literal arguments sit among the bound ones, leaving nine parameters, bound as indexes
    // 0 to 8 in the loop.
    procedimento.Prepare(QStringLiteral("EXECUTE PROCEDURE SP_PRECOMEDIO(?, ?, ?, NULL, NULL, 0, ?, ?, ?, ?, ?, ?)"));
    TFbStatement insere(c.Database(), transacao);
    // TIPOTABELA is fixed at PERM and FK_CONTROLEINTERNOADJ at NULL, leaving twelve bound
    // parameters, indexes 0 to 11.
    insere.Prepare(QStringLiteral(
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, TIPO, TIPOTABELA, FK_CONTROLEINTERNOADJ, DATA, FK_EMPRESAS, "
        "FK_PRODUTO, FK_MOVESTOQUE, PRECOUNIT, PRECOTOTAL, QTDE, QTDETOTAL, CUSTOMEDIOUNIT, CUSTOMEDIOTOTAL) "
        "VALUES (?, ?, 'PERM', NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    TFbStatement saldo(c.Database(), transacao);
    // Sums, over the company's stock locations, each location's latest balance dated before the
    // given date; when there are no balance rows the sum is NULL, which Decimal turns into the
    // default value.
    saldo.Prepare(QStringLiteral(
        "SELECT SUM((SELECT FIRST 1 S.SALDO FROM FATSALDOPRODUTO S WHERE S.FK_PRODUTO = ? "
        "AND S.FK_LOCALESTOQUE = L.PK_LOCALESTOQUE AND S.DATA < ? ORDER BY S.DATA DESC)) "
        "FROM FATLOCALESTOQUE L WHERE L.FK_EMPRESAS = ?"));
    // The running balance and average cost of the current product, reloaded whenever the product
    // changes.
    QString anterior;
    TKxDecimal total, medio;
    int feitos = 0;
    for (const TLinha& m : movimentos) {
        const QString produto = m.v[1].toString();
        const QDate data = m.v[2].toDateTime().date();
        // The type is trimmed before comparing so that a padded value still matches; anything but
        // E is an exit and takes QUANTSAIDA.
        const bool entrada = m.v[4].toString().trimmed() == QLatin1String("E");
        const TKxDecimal quantidade = Decimal(entrada ? m.v[5] : m.v[6]);
        const TKxDecimal unitario = Decimal(m.v[7]);
        const QString tipo = entrada ? QStringLiteral("CO") : QStringLiteral("VE");
        if (!simplificada) {
            procedimento.SetParam(0, QStringLiteral("PERM"));
            procedimento.SetParam(1, data);
            procedimento.SetParam(2, 1);
            procedimento.SetParam(3, produto);
            procedimento.SetParam(4, tipo);
            procedimento.SetParam(5, QVariant::fromValue(quantidade.Rescaled(6)));
            procedimento.SetParam(6, QVariant());
            procedimento.SetParam(7, QVariant::fromValue(unitario.Rescaled(4)));
            procedimento.SetParam(8, m.v[3]);
            procedimento.Execute();
        } else {
            // On the first movement of a product, the opening balance and average cost are read as
            // of that movement's date.
            if (produto != anterior) {
                saldo.SetParam(0, produto);
                saldo.SetParam(1, data);
                saldo.SetParam(2, 1);
                const std::vector<TLinha> s = Le(saldo);
                total = s.empty() ? TKxDecimal() : Decimal(s[0].v[0]);
                medio = TEstoque::CustoMedio(1, produto, data);
                anterior = produto;
            }
            // Exits, and entries with a zero unit price, are valued at the current average; other
            // entries use their own price.
            const TKxDecimal valor = (!entrada || unitario.IsZero()) ? medio : unitario;
            if (entrada) {
                const TKxDecimal novo = total + quantidade;
                if (novo > TKxDecimal()) {
                    // Weighted average: a balance of 10 at average 5 plus an entry of 10 at 7
                    // gives (50 + 70) / 20 = 6.
                    medio = ((total * medio + quantidade * valor) / novo).Rescaled(6);
                    total = novo;
                } else {
                    // When the balance after the entry is not above zero, as with -15 plus 10, the
                    // average restarts at the entry's value and the balance at the entry's
                    // quantity, 10, not -5.
                    medio = valor;
                    total = quantidade;
                }
            } else {
                // Exits lower the balance, which may go negative, and leave the average unchanged.
                total = total - quantidade;
            }
            // Each row takes a fresh key from the connection, and the balance and average it
            // records are the values after this movement.
            insere.SetParam(0, c.NextID(QStringLiteral("FATPRECOMEDIO"), false));
            insere.SetParam(1, tipo);
            insere.SetParam(2, data);
            insere.SetParam(3, 1);
            insere.SetParam(4, produto);
            insere.SetParam(5, m.v[3]);
            insere.SetParam(6, QVariant::fromValue(valor.Rescaled(4)));
            insere.SetParam(7, QVariant::fromValue((quantidade * valor).Rescaled(4)));
            insere.SetParam(8, QVariant::fromValue(quantidade.Rescaled(6)));
            insere.SetParam(9, QVariant::fromValue(total.Rescaled(6)));
            insere.SetParam(10, QVariant::fromValue(medio.Rescaled(6)));
            insere.SetParam(11, QVariant::fromValue((total * medio).Rescaled(4)));
            insere.Execute();
        }
        // Commits every 1000 movements and carries on in a new transaction; the Commit after the
        // loop covers any remainder, such as the last 500 of 100,500.
        if (++feitos % kPorTransacao == 0) {
            transacao.Commit();
            transacao.Start();
        }
    }
    transacao.Commit();
}

// The balance rebuild as plain prepared calls in one transaction.
void SaldosPlano(TKxConnection& c)
{
    // All bank movements are read before every balance row is deleted, and everything is committed
    // once at the end.
    TFbTransaction transacao(c.Database());
    transacao.Start();
    TFbStatement consulta(c.Database(), transacao);
    consulta.Prepare(QStringLiteral("SELECT TIPOMOVTO, VALORMOVTO, DTMOVTO, DTCONCILIACAO, FK_CONTACORRENTE, "
                                    "FK_SITUACAO FROM FINMOVCTACORR ORDER BY FK_CONTACORRENTE, DTMOVTO, PK_MOVCTACORR"));
    const std::vector<TLinha> movimentos = Le(consulta);
    TFbStatement apaga(c.Database(), transacao);
    apaga.Prepare(QStringLiteral("DELETE FROM FINCONTACORRENTESALDO"));
    apaga.Execute();
    TFbStatement procedimento(c.Database(), transacao);
    procedimento.Prepare(QStringLiteral("EXECUTE PROCEDURE SP_ATTSALDOCTACORR(?, ?, ?, ?, ?)"));
    // Binds the trimmed type, the value at scale 4, the given date, the account and the
    // reconciliation flag.
    const auto chama = [&](const TLinha& m, const QDate& data, const char* conciliado) {
        procedimento.SetParam(0, m.v[0].toString().trimmed());
        procedimento.SetParam(1, QVariant::fromValue(Decimal(m.v[1]).Rescaled(4)));
        procedimento.SetParam(2, data);
        procedimento.SetParam(3, m.v[4]);
        procedimento.SetParam(4, QString::fromLatin1(conciliado));
        procedimento.Execute();
    };
    for (const TLinha& m : movimentos) {
        // Situation 1 gives one call at the movement date. Situation 2 adds a reconciled call at
        // the reconciliation date, or at the movement date when none is stored. Higher situations
        // give no call. With the loader in main every fifth movement is situation 2, so 100,000
        // movements make 120,000 calls.
        const int situacao = m.v[5].toInt();
        if (situacao <= 2)
            chama(m, m.v[2].toDate(), "0");
        if (situacao == 2)
            chama(m, m.v[3].isNull() ? m.v[2].toDate() : m.v[3].toDate(), "1");
    }
    transacao.Commit();
}

// First column of the first row, or an empty string when the query returns no rows.
QString Resumo(TKxConnection& c, const QString& sql)
{
    const auto linhas = kxsql::Select(&c, sql);
    return linhas.isEmpty() ? QString() : linhas[0][0].toString();
}

// Wall-clock seconds of one call of trabalho, taken from the timer's nanoseconds.
double Segundos(const std::function<void()>& trabalho)
{
    QElapsedTimer timer;
    timer.start();
    trabalho();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    // Returns 1 without opening a database when the disk folder is not ready.
    if (!bench.FolderReady())
        return 1;
    // An argument that is not a number parses as 0, and then no movements are loaded.
    const int total = argc > 1 ? QByteArray(argv[1]).toInt() : KxBench::Tamanho(100000, 80);
    TKxScriptedMessageSink& sink = bench.Sink();
    // Prompts that reach the scripted sink get IDYES, so the corrections run without a user; its
    // messages are counted, and the last one is printed at the end.
    sink.DefaultAnswer = IDYES;
    try {
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("correcoes.fdb"));
        TKxConnection& c = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        // A single stock location of company 1 holds every movement, which matches the company 1
        // filters in the queries.
        kxsql::Exec(&c, QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) "
                                       "VALUES (901, 'DEPOSITO', 1)"));
        // Product keys are zero-padded to four digits, B0000 to B0099 with 100 products, and each
        // description repeats its key.
        for (int p = 0; p < kProdutos; ++p)
            kxsql::Exec(&c, QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES (:P, :P)"),
                        {{"P", QStringLiteral("B%1").arg(p, 4, 10, QLatin1Char('0'))}});
        // 2026-01-01 to 2026-03-31 is 89 days apart, so 90 days.
        const int dias = kInicio.daysTo(kFim) + 1;
        // Per product, in date order: three entries, then an exit.
        Carrega(c, QStringLiteral("FATMOVESTOQUE_SALDO"),
                QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, "
                               "QUANTENTRADA, QUANTSAIDA, TIPOLANCAMENTO, VLRUNITPRODUTO) VALUES (?, 901, ?, ?, ?, ?, ?, ?)"),
                total, [&](TFbStatement& s, int i) {
                    // With 100,000 movements and 100 products, porProduto is 1000: movement 2345
                    // goes to B0002 with k = 345, an entry dated 345 * 90 / 1000 = 31 days in,
                    // 2026-02-01. The remainder of an uneven split lands on the last product, and
                    // qMax keeps the division defined when total is below kProdutos.
                    const int porProduto = qMax(1, total / kProdutos);
                    const int p = qMin(kProdutos - 1, i / porProduto);
                    const int k = i % porProduto;
                    // k = 3, 7, 11 and so on are exits of 12 with no unit price; entries range
                    // from 10 to 16 units, with prices spread by k % 13.
                    const bool entrada = k % 4 != 3;
                    s.SetParam(0, i + 1);
                    s.SetParam(1, QStringLiteral("B%1").arg(p, 4, 10, QLatin1Char('0')));
                    s.SetParam(2, QDateTime(kInicio.addDays(qint64(k) * dias / porProduto), QTime(10, 0)));
                    s.SetParam(3, Dec(entrada ? 10 + k % 7 : 0, 0));
                    s.SetParam(4, Dec(entrada ? 0 : 12, 0));
                    s.SetParam(5, QString::fromLatin1(entrada ? "E" : "S"));
                    s.SetParam(6, entrada ? Dec(50000 + (k % 13) * 1000, 4) : QVariant());
                });
        Carrega(c, QStringLiteral("FINMOVCTACORR_SALDO"),
                QStringLiteral("INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, "
                               "VALORMOVTO, TIPOMOVTO, FK_SITUACAO, DTCONCILIACAO) VALUES (?, 1, ?, ?, ?, ?, ?, ?)"),
                total, [&](TFbStatement& s, int i) {
                    // Accounts 1 to 10 take turns, and each account's rows spread over a year:
                    // with 100,000 rows the last ten, i / 10 = 9999, land 9999 * 365 / 10000 = 364
                    // days in, 2026-12-31.
                    const int conta = 1 + i % kContas;
                    const QDate data = kInicio.addDays(qint64(i / kContas) * 365 / qMax(1, total / kContas));
                    // Every fifth row is reconciled, as situation 2 with a reconciliation date two
                    // days later, and every third row is a debit.
                    const bool conciliado = i % 5 == 0;
                    s.SetParam(0, i + 1);
                    s.SetParam(1, conta);
                    s.SetParam(2, data);
                    s.SetParam(3, Dec(10000 + (i % 97) * 1234, 4));
                    s.SetParam(4, QString::fromLatin1(i % 3 == 2 ? "D" : "C"));
                    s.SetParam(5, conciliado ? 2 : 1);
                    s.SetParam(6, conciliado ? QVariant(data.addDays(2)) : QVariant());
                });
        std::printf("%d stock movements of %d products and %d bank movements of %d accounts loaded\n", total,
                    kProdutos, total, kContas);

        TPatchRecalcPrecoMedioPorData::Desassistido = false;
        // Replaces the filter request with fixed values (the period bounds, an empty string and
        // company 1) and returns true so the correction goes on.
        TPatchRequisicoes::PedeFiltros = [](TFiltroPrecoMedio& f) {
            f = {kInicio, kFim, QString(), 1};
            return true;
        };
        const QString custos = QStringLiteral(
            "SELECT COUNT(*) || '/' || CAST(SUM(CUSTOMEDIOTOTAL) AS VARCHAR(40)) FROM FATPRECOMEDIO");
        bool ok = true;
        // Runs the cost correction once for each setting of TABPRECOMEDIOSIMP, and RecalculoPlano
        // follows the matching branch.
        for (const char* modo : {"0", "1"}) {
            const bool simplificada = modo[0] == '1';
            kxsql::Exec(&c, QStringLiteral("UPDATE CONFIGGERAL SET TABPRECOMEDIOSIMP = :S"),
                        {{"S", QString::fromLatin1(modo)}});
            TPatchRecalcPrecoMedioPorData patch;
            TPatchManager manager;
            manager.Adiciona(&patch);
            // Every timed run starts with the period's costs in place, as a
            // recalculation over a posted period does; rounds in turns, so that
            // a change in the shared disk's pace falls on both.
            RecalculoPlano(c, simplificada);
            std::vector<double> nossos, planos;
            QString depoisNosso, depoisPlano;
            for (int r = 0; r < kRodadas; ++r) {
                // Each round times the correction and then the plain calls, reading the summary
                // after each; only the last round's two summaries are compared.
                nossos.push_back(Segundos([&] { manager.Executa(); }));
                depoisNosso = Resumo(c, custos);
                planos.push_back(Segundos([&] { RecalculoPlano(c, simplificada); }));
                depoisPlano = Resumo(c, custos);
            }
            // Medians over kRodadas rounds; passing needs the summaries to agree and a ratio of at
            // most 2.
            const double nosso = KxBenchMedian(nossos);
            const double plano = KxBenchMedian(planos);
            const double razao = nosso / plano;
            std::printf("average costs, %s: correction %.2f s, plain prepared calls %.2f s (%.2fx, medians of %d) "
                        "[%s | %s]\n",
                        simplificada ? "simplified computation" : "database procedure", nosso, plano, razao, kRodadas,
                        qPrintable(depoisNosso), qPrintable(depoisPlano));
            std::fflush(stdout);
            if (depoisNosso != depoisPlano) {
                std::printf("the two runs disagree\n");
                ok = false;
            }
            // ok accumulates across both cost modes and the balance rebuild, so one miss fails the
            // whole run.
            ok = ok && razao <= 2.0;
            KxBenchResultado(simplificada ? "correcoes/costs_simplified" : "correcoes/costs_procedure", nosso, plano, "s",
                             TKxBenchMeta::Razao(2), depoisNosso == depoisPlano);
        }
        // The filter hook is reset once the cost corrections are done.
        TPatchRequisicoes::PedeFiltros = nullptr;

        const QString saldos = QStringLiteral(
            "SELECT COUNT(*) || '/' || CAST(SUM(VALORSALDO) AS VARCHAR(40)) FROM FINCONTACORRENTESALDO");
        // The balance correction gets its own manager, and no untimed plain run comes before its
        // rounds.
        TPatchRecalcSaldoContCorr saldo;
        TPatchManager manager;
        manager.Adiciona(&saldo);
        std::vector<double> nossos, planos;
        QString depoisNosso, depoisPlano;
        for (int r = 0; r < kRodadas; ++r) {
            nossos.push_back(Segundos([&] { manager.Executa(); }));
            depoisNosso = Resumo(c, saldos);
            planos.push_back(Segundos([&] { SaldosPlano(c); }));
            depoisPlano = Resumo(c, saldos);
        }
        const double nosso = KxBenchMedian(nossos);
        const double plano = KxBenchMedian(planos);
        const double razao = nosso / plano;
        std::printf("bank balances: correction %.2f s, plain prepared calls %.2f s (%.2fx, medians of %d) [%s | %s]\n",
                    nosso, plano, razao, kRodadas, qPrintable(depoisNosso), qPrintable(depoisPlano));
        if (depoisNosso != depoisPlano) {
            std::printf("the two runs disagree\n");
            ok = false;
        }
        ok = ok && razao <= 2.0;
        KxBenchResultado("correcoes/balances", nosso, plano, "s", TKxBenchMeta::Razao(2), depoisNosso == depoisPlano);
        std::printf("ceiling 2x: %s\n", ok ? "ok" : "MISSED");
        if (sink.Count() > 0)
            std::printf("messages: %d, last: %s\n", sink.Count(), qPrintable(sink.Last().Text));
        // The default connection is cleared while banco still exists, before the end of the try
        // block destroys it.
        TKxConnection::SetDefault(nullptr);
        // Exit codes: 0 when everything is met, 2 when the ceiling is missed or the runs disagree,
        // 1 for an unready folder or an error.
        return ok ? 0 : 2;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// Measures the royalty working set of a period (the titles' variant) on a
// fresh database on the disk: 200,000 items of issued outgoing notes (10,000
// notes of 20 items) of 2,000 licensed products of 20 licensors.
//
// Measured: TRoyaltiesHandle::CarregaRoyalties, the aggregate query read and
// its rows folded per licensor and product. Ceiling, in the same run: the
// same aggregate query through a plain prepared statement into a vector, the
// rows folded per (product, licensor) in a hash map with the same
// arithmetic. Goal: within 2x of the ceiling.
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"

#include "relatorioroyaltiesdao.h"
#include "royaltieshandle.h"
#include "runtimesession.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>

#include <cstdio>
#include <vector>

namespace {

// 10,000 notes of 20 items give 200,000 items. Product p belongs to licensor 1000 + p % 20, so
// each of the 20 licensors holds 100 of the 2,000 products.
const int kNotas = KxBench::Tamanho(10000, 10);
constexpr int kItensPorNota = 20;
const int kProdutos = KxBench::Tamanho(2000, 40);
constexpr int kLicenciadores = 20;
// Notes are dated kInicio + n % 28, so every one of them falls on days 1..28 of the period.
const QDate kInicio(2026, 3, 1);
const QDate kFim(2026, 3, 31);

// Prepares and runs one statement in the transaction it is given. No parameters are bound.
void Executa(TKxConnection& connection, TFbTransaction& t, const QString& sql)
{
    TFbStatement comando(connection.Database(), t);
    comando.Prepare(sql);
    comando.Execute();
}

void Cadastros(TKxConnection& connection)
{
    TFbTransaction t(connection.Database());
    t.Start(false);
    // Every note uses this one operation, which is marked as a sale and not as a return.
    Executa(connection, t,
            QStringLiteral("INSERT INTO FATOPERNOTA (PK_OperNota, Descricao, Venda, Devolucao) VALUES (9101, 'VENDA', '1', '0')"));
    TFbStatement fornecedor(connection.Database(), t), produto(connection.Database(), t);
    fornecedor.Prepare(QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, RECEITADESPESA) "
                                      "VALUES (?, ?, '1', 'D')"));
    for (int l = 0; l < kLicenciadores; ++l) {
        fornecedor.SetParam(0, 1000 + l);
        fornecedor.SetParam(1, QStringLiteral("LICENCIADOR %1").arg(l));
        fornecedor.Execute();
    }
    // Each product gets the same percent and rates. Its code is zero-padded to five digits exactly
    // as the item insert below builds it, so the items' FK_PRODUTO values match these rows.
    produto.Prepare(QStringLiteral("INSERT INTO PRODUTOROYALTIES (PK_PRODUTOROYALTIES, FK_PRODUTO, FK_CLIFOR, "
                                   "PERCENTUAL, ALIQPIS, ALIQCOFINS) VALUES (?, ?, ?, 10, 1.65, 7.6)"));
    for (int p = 0; p < kProdutos; ++p) {
        produto.SetParam(0, p + 1);
        produto.SetParam(1, QStringLiteral("P%1").arg(p, 5, 10, QLatin1Char('0')));
        produto.SetParam(2, 1000 + p % kLicenciadores);
        produto.Execute();
    }
    // Each note is written to three tables under the same key, and all of these statements share
    // the one transaction that is committed at the end.
    TFbStatement nota(connection.Database(), t), notaBase(connection.Database(), t), notaSaida(connection.Database(), t),
        item(connection.Database(), t);
    nota.Prepare(QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_OPERNOTA, DATAGERACAO) "
                                "VALUES (?, 1, 9101, ?)"));
    notaBase.Prepare(QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (?, ?)"));
    notaSaida.Prepare(QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (?, 2)"));
    item.Prepare(QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, DESCRICAO, "
                                "QUANTIDADE, TOTALBRUTO, VALORCONTABIL, ALIQICMS) VALUES (?, ?, ?, ?, 2, 150.25, 150.25, 18)"));
    for (int n = 0; n < kNotas; ++n) {
        const qint64 pk = 100000 + n;
        const QDate dia = kInicio.addDays(n % 28);
        nota.SetParam(0, pk);
        nota.SetParam(1, dia);
        nota.Execute();
        notaBase.SetParam(0, pk);
        notaBase.SetParam(1, dia);
        notaBase.Execute();
        notaSaida.SetParam(0, pk);
        notaSaida.Execute();
        for (int i = 0; i < kItensPorNota; ++i) {
            // Note n covers products n*20 to n*20+19, modulo the product count. Every 100 notes
            // therefore pass over all 2,000 products once, and each product gets 100 items.
            const int p = (n * kItensPorNota + i) % kProdutos;
            // Item keys are pk * 100 + i, which stays unique while there are fewer than 100 items
            // per note. For example, note 100000, item 3 gets key 10000003.
            item.SetParam(0, pk * 100 + i);
            item.SetParam(1, pk);
            item.SetParam(2, QStringLiteral("P%1").arg(p, 5, 10, QLatin1Char('0')));
            // Two descriptions per product, folded into one row.
            item.SetParam(3, QStringLiteral("PRODUTO %1%2").arg(p).arg(n % 2 ? QStringLiteral(" B") : QString()));
            item.Execute();
        }
    }
    t.Commit();
}

TKxDecimal Decimal(const QVariant& valor)
{
    // A variant that already holds a TKxDecimal is used as it is. Anything else goes through its
    // text. If TryParse fails, the default-constructed value is returned.
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal d;
    TKxDecimal::TryParse(valor.toString(), &d);
    return d;
}

// The ceiling: the same statement prepared by hand, rows into a vector, folded in a hash map.
int Direto(TKxConnection& connection)
{
    // Uses the same SQL the DAO builds for these arguments, with the named parameters turned into
    // positional ones. The binding below lines up only if each name occurs once, in the order
    // EMPRESA, DE, ATE.
    TSqlComando fonte = TRelatorioRoyaltiesDAO::SqlRoyalties('T', kInicio, kFim, 1, 0);
    fonte.Sql.replace(QStringLiteral(":EMPRESA"), QStringLiteral("?"));
    fonte.Sql.replace(QStringLiteral(":DE"), QStringLiteral("?"));
    fonte.Sql.replace(QStringLiteral(":ATE"), QStringLiteral("?"));
    TFbTransaction t(connection.Database());
    t.Start(true);
    TFbStatement comando(connection.Database(), t);
    comando.Prepare(fonte.Sql);
    comando.SetParam(0, 1);
    comando.SetParam(1, kInicio);
    comando.SetParam(2, kFim);
    comando.Execute();
    // All rows are read into memory and the transaction is committed before any folding starts, so
    // the read and the arithmetic run as two separate passes.
    std::vector<QVector<QVariant>> linhas;
    QVector<QVariant> linha;
    while (comando.Fetch()) {
        comando.TakeRow(linha);
        linhas.push_back(linha);
    }
    comando.CloseCursor();
    t.Commit();
    // Rows are keyed by column 2 as text and column 0 as an integer. Rows that share both values
    // are summed into one entry.
    QHash<QPair<QString, qint64>, TRoyaltiesHandle::TRoyalty> folded;
    for (const QVector<QVariant>& l : linhas) {
        TRoyaltiesHandle::TRoyalty r =
            TRoyaltiesHandle::Calcula(Decimal(l[8]), Decimal(l[9]), Decimal(l[5]), Decimal(l[6]), Decimal(l[4]));
        auto& soma = folded[qMakePair(l[2].toString(), l[0].toLongLong())];
        soma.quantidade += Decimal(l[7]).Rescaled(0).Units();
        soma.totalbruto += r.totalbruto;
        soma.icms += r.icms;
        soma.cofins += r.cofins;
        soma.pis += r.pis;
        soma.totalliquido += r.totalliquido;
        soma.vlroyalties += r.vlroyalties;
    }
    // The count of distinct keys is returned, and main compares it with the handle's row count.
    return int(folded.size());
}

} // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("royalties.fdb"));
        TKxConnection& connection = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        Cadastros(connection);
        std::printf("database created in %.1f s (%d items of %d products, %d licensors)\n", timer.elapsed() / 1000.0,
                    kNotas * kItensPorNota, kProdutos, kLicenciadores);
        // Company 1 is set for the session because it is the company the notes carry and the one
        // passed as the query's argument.
        RunTimeSession()->SetCompany(1);

        std::vector<double> handleMs, diretoMs;
        int linhas = 0, diretas = 0;
        // Both sides run once per round in the same order, and each side is judged by its median.
        for (int vez = 0; vez < KxBench::Tamanho(5, 1); ++vez) {
            timer.restart();
            // The arguments are the ones Direto gives SqlRoyalties, so both sides read the same
            // rows.
            linhas = TRoyaltiesHandle::CarregaRoyalties('T', kInicio, kFim, 1, 0).size();
            handleMs.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            diretas = Direto(connection);
            diretoMs.push_back(timer.nsecsElapsed() / 1e6);
        }
        const double h = KxBenchMedian(handleMs), d = KxBenchMedian(diretoMs);
        const double itens = kNotas * kItensPorNota;
        std::printf("handle: %d rows in %.0f ms (%.0f items/s)\n", linhas, h, itens / (h / 1000.0));
        std::printf("plain statement: %d rows in %.0f ms (%.0f items/s)\n", diretas, d, itens / (d / 1000.0));
        // A zero ceiling time prints a ratio of 0 and avoids a division by zero.
        std::printf("ratio: %.2fx (goal: within 2x)\n", d > 0 ? h / d : 0.0);
        // The result counts as valid only when both sides produced the same nonzero number of
        // rows.
        if (!KxBenchResultado("royalties", h, d, "ms", TKxBenchMeta::Razao(2), linhas == diretas && linhas > 0))
            return 1;
        return 0;
    } catch (const EKxError& erro) {
        std::fprintf(stderr, "%s\n", qPrintable(erro.Message()));
        return 1;
    }
}

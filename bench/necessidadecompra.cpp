// Measures the purchase need by minimum stock on a fresh database on the disk:
// 5,000 active products kept at two stock places, each with a minimum of 10
// and a balance history at those places (a third of them at or above the
// minimum). Beside it, the ceiling: the same product list, then the same
// balance query per product from one prepared statement, appending the same
// rows to a plain list. Both run several times in turns and are judged by
// their medians. The need should stay within 1.5x of the ceiling.
#include "benchcomum.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxsql.h"
#include "kxvalues.h"

#include "produtodao.h"
#include "runtimesession.h"
#include "schandle.h"

#include <QDate>
#include <QElapsedTimer>
#include <QVector>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Seeds stock places, products and average-price rows through named-parameter inserts in one
// transaction. It then runs TScHandle's purchase-need generator, and a ceiling that takes the
// product list from TProdutoDAO::SqlEstoqueMinimo and re-runs one prepared balance query per
// product. main checks that both sides produce the same number of rows before any timing, then
// alternates which side goes first in each round.
const int kProdutos = KxBench::Tamanho(5000, 20);
const int kRodadas = KxBench::Tamanho(7, 1);
// The two places Cadastros seeds; the ceiling's balance query names the same two places in its
// text.
const QList<int> kLocais{1, 2};

void Cadastros(TKxConnection& conexao)
{
    TKxTransacao tx(&conexao);
    // Movement and price dates are set to yesterday as ISO text, so they fall before the current
    // date the ceiling passes as the balance date.
    const QString ontem = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    kxsql::Exec(&conexao, QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) "
                                         "VALUES (1, 'DEPOSITO', 1)"));
    kxsql::Exec(&conexao, QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) "
                                         "VALUES (2, 'LOJA', 1)"));
    // One counter keys the three per-place tables, three keys per place: product 0 takes keys 1 to
    // 3 at place 1 and 4 to 6 at place 2.
    int chave = 0;
    for (int n = 0; n < kProdutos; ++n) {
        const QString codigo = QStringLiteral("P%1").arg(n, 5, 10, QLatin1Char('0'));
        // :P fills the code into three columns; every fourth product gets a purchase lot of 12 and
        // the rest get 0.
        kxsql::Exec(&conexao,
                    QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_GRUPOPROD, "
                                   "ESTOQUEMIN, LOTECOMPRA, PRODATIVO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
                                   "VALUES (:P, :P, :P, 1, 10, :L, '1', 'UN', 'UN')"),
                    {{"P", codigo}, {"L", n % 4 == 0 ? 12 : 0}});
        for (int local = 1; local <= 2; ++local) {
            kxsql::Exec(&conexao,
                        QStringLiteral("INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, "
                                       "FK_LOCALESTOQUE) VALUES (:K, :P, 1, :L)"),
                        {{"K", ++chave}, {"P", codigo}, {"L", local}});
            const int movimento = ++chave;
            kxsql::Exec(&conexao,
                        QStringLiteral("INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA) "
                                       "VALUES (:K, :L, :P, :D)"),
                        {{"K", movimento}, {"L", local}, {"P", codigo}, {"D", ontem}});
            // Quantities (n * 7 + local) % 15 run from 0 to 14 against a minimum of 10: product 1
            // gets 8 at place 1 and 9 at place 2.
            kxsql::Exec(&conexao,
                        QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_EMPRESAS, FK_PRODUTO, TIPOTABELA, "
                                       "DATA, QTDETOTAL, FK_MOVESTOQUE) VALUES (:K, 1, :P, 'PERM', :D, :Q, :M)"),
                        {{"K", ++chave}, {"P", codigo}, {"D", ontem}, {"Q", (n * 7 + local) % 15}, {"M", movimento}});
        }
    }
    tx.Commit();
}

int Necessidade()
{
    QVector<TNecessidadeCompra> lista;
    TScHandle::GeraNecessidadeCompra(lista, kLocais, QString(), 0);
    return int(lista.size());
}

// The same products and the same balance query, prepared once and run per product.
int Teto()
{
    const TSqlComando produtos = TProdutoDAO::SqlEstoqueMinimo(kLocais, 0);
    // Both price rows of a product carry the same date, so FIRST 1 under the descending order
    // takes the one with the larger key, the place-2 row: product 1 reads 9 and product 6 reads
    // 14.
    std::unique_ptr<TKxDataSet> saldo(TKxDataSet::CreateQuery(QStringLiteral(
        "SELECT FIRST 1 PM.QTDETOTAL, PM.CUSTOMEDIOTOTAL FROM FATPRECOMEDIO PM "
        "INNER JOIN FATMOVESTOQUE MOV ON (MOV.PK_MOVESTOQUE = PM.FK_MOVESTOQUE) "
        "INNER JOIN FATLOCALESTOQUE EST ON (EST.PK_LOCALESTOQUE = MOV.FK_LOCALESTOQUE) "
        "AND MOV.FK_LOCALESTOQUE IN (1, 2) "
        "WHERE PM.FK_EMPRESAS = 1 AND PM.FK_PRODUTO = :PRODUTO AND PM.DATA <= :DATA "
        "AND PM.TIPOTABELA = 'PERM' ORDER BY PM.DATA DESC, PM.PK_PRECOMEDIO DESC")));
    const QDate hoje = QDate::currentDate();
    QVector<TNecessidadeCompra> lista;
    for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), produtos.Sql, produtos.Params)) {
        TKxDecimal minimo;
        // The minimum and the product code are read by column position in the product list, 4 and
        // 2.
        TKxDecimal::TryParse(kxsql::Text(linha[4]), &minimo);
        // The same prepared query is closed, given this product's values and opened again for each
        // row.
        saldo->Close();
        saldo->SetParamByName(QStringLiteral("PRODUTO"), linha[2]);
        saldo->SetParamByName(QStringLiteral("DATA"), hoje);
        saldo->Open();
        // A product with no price row counts as a default-constructed balance.
        const TKxDecimal s = saldo->Eof() ? TKxDecimal() : saldo->Fields(0)->AsBCD();
        // Only balances strictly below the minimum are kept: 9 against 10 adds a row asking for 1,
        // while 14 is skipped.
        if (!(s < minimo))
            continue;
        TNecessidadeCompra n;
        n.Produto = kxsql::Text(linha[2]);
        n.Saldo = s;
        n.QtdeSolic = minimo - s;
        lista.append(n);
    }
    return int(lista.size());
}

}  // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    if (!bench.FolderReady())
        return 1;
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("necessidadecompra.fdb"));
        TKxConnection::LoadDatabaseIds();
        Cadastros(banco.Connection());
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);
        RunTimeSession()->SetCompany(1);

        // One untimed run of each side gives the row counts; a mismatch ends the program before
        // any timing.
        const int a = Necessidade();
        const int b = Teto();
        std::printf("rows %d / %d\n", a, b);
        if (a != b) {
            std::fprintf(stderr, "the need and the ceiling disagree\n");
            return 1;
        }
        std::vector<double> necessidade, teto;
        for (int i = 0; i < kRodadas; ++i) {
            // Even rounds time the need first and odd rounds the ceiling first, so round 0 runs
            // need then ceiling and round 1 ceiling then need; times are in milliseconds.
            const bool primeiro = i % 2 == 0;
            for (int lado = 0; lado < 2; ++lado) {
                timer.restart();
                if ((lado == 0) == primeiro) {
                    Necessidade();
                    necessidade.push_back(timer.nsecsElapsed() / 1e6);
                } else {
                    Teto();
                    teto.push_back(timer.nsecsElapsed() / 1e6);
                }
            }
        }
        const double n = KxBenchMedian(necessidade);
        const double t = KxBenchMedian(teto);
        std::printf("purchase need by minimum stock, %d products at 2 places, %d rows: %.1f ms (median of %d)\n",
                    kProdutos, a, n, kRodadas);
        std::printf("ceiling, one prepared balance query per product: %.1f ms (median of %d)\n", t, kRodadas);
        std::printf("ratio: %.2fx (goal: within 1.5x)\n", n / t);
        // Both sides' rows were compared above.
        KxBenchResultado("necessidadecompra", n, t, "ms", TKxBenchMeta::Razao(1.5), a > 0 || !KxBench::Smoke());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    // The exit status is 0 even when the 1.5x goal is missed; only errors and a row mismatch give
    // 1.
    return 0;
}

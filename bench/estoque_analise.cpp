// Measures the stock analysis (CARDEX) on a fresh database on the disk: a
// group range of 2,000 products with 50,000 average-cost ledger rows in the
// period (and one opening row each before it). Beside it, the ceiling runs
// the same balance queries (opening and closing per product) and reads the
// same movements once, with plain prepared statements, summing entries and
// exits in a loop. Both times and their ratio are printed (aim: within 2x).
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxsql.h"
#include "kxvalues.h"

#include "estoqueanalisehandle.h"
#include "runtimesession.h"

#include <QElapsedTimer>
#include <QHash>

#include <cstdio>

namespace {

// The products are spread over these groups by n % kGrupos, so at full size each of the 20 groups
// gets 100 of the 2,000 products.
constexpr int kGrupos = 20;
constexpr int kGrupoBase = 7000;  // keys 7001..7020, clear of the base rows
const int kProdutos = KxBench::Tamanho(2000, 40);
// One row per day from kDe, so the 25 rows fall on March 1 to 25, all inside the period; with 3
// rows only March 1 to 3.
const int kLinhasPorProduto = KxBench::Tamanho(25, 3);  // 50,000 in the period
// The opening row is dated February 1, before kDe, so only the opening-balance lookup on the day
// before kDe finds it; the period query never reads it.
const QDate kDe(2026, 3, 1);
const QDate kAte(2026, 3, 31);

// Zero-based and padded to five digits: n = 42 gives "P00042", so text order and number order
// agree for the ORDER BY PK_PRODUTO reads.
QString Produto(int n) { return QStringLiteral("P%1").arg(n, 5, 10, QLatin1Char('0')); }

// Unscaled value and scale: Dec(250, 2) is 2.50 and Dec(10, 0) is 10.
TKxDecimal Dec(qint64 valor, int escala) { return TKxDecimal(valor, escala); }

void Cadastros(TKxConnection& connection)
{
    TFbDatabase& banco = connection.Database();
    // Every group, product and ledger row goes in one transaction, committed once at the end.
    TFbTransaction transacao(banco);
    transacao.Start();
    TFbStatement grupo(banco, transacao);
    TFbStatement produto(banco, transacao);
    TFbStatement linha(banco, transacao);
    grupo.Prepare(QStringLiteral("INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (?, ?)"));
    produto.Prepare(QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES (?, ?, ?)"));
    // FK_EMPRESAS is fixed at 1 and TIPOTABELA at 'PERM', the values the reads in Teto filter on.
    linha.Prepare(QStringLiteral(
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, TIPOTABELA, QTDE, PRECOUNIT, "
        "PRECOTOTAL, QTDETOTAL, CUSTOMEDIOUNIT, CUSTOMEDIOTOTAL) VALUES (?, ?, 1, ?, ?, 'PERM', ?, ?, ?, ?, ?, ?)"));
    for (int g = 1; g <= kGrupos; ++g) {
        grupo.SetParam(0, kGrupoBase + g);
        grupo.SetParam(1, QStringLiteral("GRUPO %1").arg(g));
        grupo.Execute();
    }
    int chave = 0;
    for (int n = 0; n < kProdutos; ++n) {
        const QString codigo = Produto(n);
        produto.SetParam(0, codigo);
        produto.SetParam(1, QStringLiteral("PRODUTO ") + codigo);
        // Product n goes to group kGrupoBase + 1 + n % kGrupos: n = 25 gives 7006.
        produto.SetParam(2, kGrupoBase + 1 + n % kGrupos);
        produto.Execute();
        // Opening: 100 at 2.00; then entries of 10 at 2.50 and exits of 4 at 3.00.
        qint64 saldo = 100;
        // The running balance moves before the row is written, so QTDETOTAL is the balance after
        // this row; the unit average stays at 2.00 and its total is the balance times 2, whatever
        // the price.
        const auto grava = [&](const QDate& dia, bool entrada, qint64 qtde, const TKxDecimal& unit) {
            saldo += entrada ? qtde : -qtde;
            linha.SetParam(0, ++chave);
            linha.SetParam(1, codigo);
            linha.SetParam(2, entrada ? QStringLiteral("CO") : QStringLiteral("VE"));
            linha.SetParam(3, dia);
            linha.SetParam(4, QVariant::fromValue(Dec(qtde, 0)));
            linha.SetParam(5, QVariant::fromValue(unit));
            // PRECOTOTAL is unit times quantity at scale 4: an entry of 10 at 2.50 gives 25.0000.
            linha.SetParam(6, QVariant::fromValue((unit * Dec(qtde, 0)).Rescaled(4)));
            linha.SetParam(7, QVariant::fromValue(Dec(saldo, 0)));
            linha.SetParam(8, QVariant::fromValue(Dec(200, 2)));
            linha.SetParam(9, QVariant::fromValue(Dec(saldo * 2, 0)));
            linha.Execute();
        };
        grava(QDate(2026, 2, 1), true, 100, Dec(200, 2));
        // Each pair of days nets +6: an entry of 10, typed 'CO', then an exit of 4, typed 'VE'.
        for (int i = 0; i < kLinhasPorProduto; ++i)
            grava(kDe.addDays(i), i % 2 == 0, i % 2 == 0 ? 10 : 4, i % 2 == 0 ? Dec(250, 2) : Dec(300, 2));
    }
    transacao.Commit();
}

// The same reads through prepared statements, the movements summed in a loop.
double Teto(TKxConnection& connection, TKxDecimal& totalSaidas)
{
    TFbDatabase& banco = connection.Database();
    // All three statements share this one transaction, which starts only after the timer, so its
    // start and commit are timed but the prepares are not.
    TFbTransaction transacao(banco);
    TFbStatement produtos(banco, transacao);
    TFbStatement saldo(banco, transacao);
    TFbStatement movimentos(banco, transacao);
    produtos.Prepare(QStringLiteral(
        "SELECT DISTINCT PD.PK_PRODUTO, PD.FK_GRUPOPROD, GP.DESCRICAO, PD.DESCRICAO AS DESCRICAOPROD "
        "FROM FATPRODUTO PD INNER JOIN FATGRUPOPROD GP ON (GP.PK_GRUPOPROD = PD.FK_GRUPOPROD) "
        "WHERE PD.FK_GRUPOPROD BETWEEN ? AND ? ORDER BY PD.PK_PRODUTO"));
    // The latest 'PERM' row on or before a day; on the same day the highest key wins, so the last
    // row posted that day gives the balance.
    saldo.Prepare(QStringLiteral(
        "SELECT FIRST 1 PM.QTDETOTAL, PM.CUSTOMEDIOTOTAL FROM FATPRECOMEDIO PM "
        "WHERE PM.FK_EMPRESAS = ? AND PM.FK_PRODUTO = ? AND PM.DATA <= ? AND PM.TIPOTABELA = 'PERM' "
        "ORDER BY PM.DATA DESC, PM.PK_PRECOMEDIO DESC"));
    // Every period row of the groups' products, 'CO' read as an entry and any other type as an
    // exit; the rows written here leave FK_MOVESTOQUE empty, so the left joins to the movement and
    // internal-control tables match nothing but are still evaluated.
    movimentos.Prepare(QStringLiteral(
        "SELECT PD.FK_GRUPOPROD, GP.DESCRICAO AS GRUPODESCR, PM.FK_PRODUTO, PD.DESCRICAO AS PRODDESCR, PM.DATA, "
        "PM.QTDE AS QTDMOV, CASE WHEN PM.TIPO = 'CO' THEN 'E' ELSE 'S' END AS TIPOMOV, PM.PRECOUNIT AS VLRUNIT, "
        "PM.CUSTOMEDIOUNIT AS CUSTOMEDIO, PM.QTDETOTAL AS QTDESTOQUE, PM.CUSTOMEDIOTOTAL, PM.PRECOTOTAL AS VLRTOTAL, "
        "PM.PK_PRECOMEDIO, MOV.DESCRICAO "
        "FROM FATPRECOMEDIO PM "
        "INNER JOIN FATPRODUTO PD ON (PD.PK_PRODUTO = PM.FK_PRODUTO) "
        "LEFT JOIN FATGRUPOPROD GP ON (GP.PK_GRUPOPROD = PD.FK_GRUPOPROD) "
        "LEFT JOIN FATMOVESTOQUE MOV ON (MOV.PK_MOVESTOQUE = PM.FK_MOVESTOQUE) "
        "LEFT JOIN FATCONTROLEINTERNOADJ CI ON (CI.PK_CONTROLEINTERNOADJ = MOV.FK_CONTROLEINTERNOADJ) "
        "WHERE PM.DATA BETWEEN ? AND ? AND PD.FK_GRUPOPROD BETWEEN ? AND ? AND PM.FK_EMPRESAS = ? "
        "AND PM.TIPOTABELA = 'PERM' ORDER BY PM.FK_PRODUTO, PM.DATA, PM.PK_PRECOMEDIO"));
    QElapsedTimer timer;
    timer.start();
    transacao.Start();
    QHash<QString, TKxDecimal> saidas;
    movimentos.SetParam(0, kDe);
    movimentos.SetParam(1, kAte);
    movimentos.SetParam(2, kGrupoBase + 1);
    movimentos.SetParam(3, kGrupoBase + kGrupos);
    movimentos.SetParam(4, 1);
    movimentos.Execute();
    while (movimentos.Fetch()) {
        // The movement's value is quantity times unit price (columns 5 and 7): an exit of 4 at
        // 3.00 gives 12.0000.
        const TKxDecimal valor = (movimentos.Value(5).value<TKxDecimal>() * movimentos.Value(7).value<TKxDecimal>())
                                     .Rescaled(4);
        // Only exits are summed per product; entries are valued and then dropped.
        if (movimentos.Value(6).toString() == QLatin1String("S"))
            saidas[movimentos.Value(2).toString()] += valor;
    }
    movimentos.CloseCursor();
    produtos.SetParam(0, kGrupoBase + 1);
    produtos.SetParam(1, kGrupoBase + kGrupos);
    produtos.Execute();
    QStringList codigos;
    while (produtos.Fetch())
        codigos << produtos.Value(0).toString();
    produtos.CloseCursor();
    TKxDecimal total(0, 4);
    for (const QString& codigo : std::as_const(codigos)) {
        // Two balance lookups per product: the day before kDe, which finds the February opening
        // row, and kAte, the closing balance.
        for (const QDate& dia : {kDe.addDays(-1), kAte}) {
            saldo.SetParam(0, 1);
            saldo.SetParam(1, codigo);
            saldo.SetParam(2, dia);
            saldo.Execute();
            if (saldo.Fetch())
                total += saldo.Value(1).value<TKxDecimal>();
            saldo.CloseCursor();
        }
        // Adds onto the caller's total, with 0.0000 for a product that has no exits, so the caller
        // must zero it before each measured run.
        totalSaidas += saidas.value(codigo, TKxDecimal(0, 4));
    }
    transacao.Commit();
    return timer.nsecsElapsed() / 1e9;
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
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("estoque_analise.fdb"));
        TKxConnection& connection = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        // The company is set before any analysis runs; 1 matches the FK_EMPRESAS written by
        // Cadastros and the parameter Teto passes.
        RunTimeSession()->SetCompany(1);
        Cadastros(connection);
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);

        // A first run of each warms the caches alike; the second is measured.
        TKxDecimal saidasTeto(0, 4);
        TEstoqueAnaliseHandle aquecimento;
        aquecimento.Analisar(1, kGrupoBase + 1, kGrupoBase + kGrupos, true, TKxDecimal(0, 4), kDe, kAte);
        Teto(connection, saidasTeto);
        // Teto adds onto saidasTeto, so without this reset the warm-up's exits would count twice
        // and never equal the analysis sum.
        saidasTeto = TKxDecimal(0, 4);

        // Where the analysis spends its time: the moment each phase starts.
        QStringList fases;
        QVector<double> inicios;
        TEstoqueAnaliseHandle analise;
        // A phase is recorded when its text differs from the last one recorded, so repeated
        // progress calls within a phase add nothing, but a text that returns after another phase
        // is recorded again.
        analise.Progresso = [&](const QString& texto, int, int) {
            if (fases.isEmpty() || fases.constLast() != texto) {
                fases << texto;
                inicios << timer.nsecsElapsed() / 1e9;
            }
        };
        // Restarted here, so each recorded phase start and the analysis time count from the start
        // of the measured run.
        timer.restart();
        analise.Analisar(1, kGrupoBase + 1, kGrupoBase + kGrupos, true, TKxDecimal(0, 4), kDe, kAte);
        const double tempoAnalise = timer.nsecsElapsed() / 1e9;
        const double teto = Teto(connection, saidasTeto);
        TKxDecimal saidas(0, 4);
        // The analysis's exit values over all its products, to compare with the ceiling's own sum.
        for (const auto& p : analise.TodosProdutos())
            saidas += p.VlrSaida;
        std::printf("analysis of %d products, %d ledger rows in the period: %.3f s\n", kProdutos,
                    int(analise.Movimentos().size()), tempoAnalise);
        for (int i = 0; i < fases.size(); ++i)
            std::printf("  phase \"%s\" from %.3f s\n", qPrintable(fases[i]), inicios[i]);
        std::printf("plain prepared statements, same reads: %.3f s\n", teto);
        std::printf("exits summed: %s (analysis) %s (ceiling)\n", qPrintable(saidas.ToString()),
                    qPrintable(saidasTeto.ToString()));
        std::printf("ratio: %.2fx (aim: within 2x)\n", tempoAnalise / teto);
        // The last argument passes only when both exit sums are equal; a false result makes the
        // program exit with 1.
        if (!KxBenchResultado("estoque_analise", tempoAnalise, teto, "s", TKxBenchMeta::Razao(2), saidas == saidasTeto))
            return 1;
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "failed: %s\n", erro.what());
        return 1;
    }
    return 0;
}

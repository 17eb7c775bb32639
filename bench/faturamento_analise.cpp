// Measures the billing analysis and the sales ranking over a year of a busy
// company on a fresh database on the disk: 20,000 notes of 5 items (100,000
// note items), 50 products, 400 clients, 10 representatives, 1 note in 20
// cancelled within the year.
//
// Measured: the product analysis (billed against cancelled, every product,
// cancellations included) and the ranking of clients per representative (10
// positions), each through its handle into the in-memory rows. Ceiling, in the
// same run: the same statement prepared by hand, its rows read into plain
// vectors, and the same totals (product analysis) or the same order, cut and
// positions (ranking) computed by a plain loop. Goal: within 2x of the ceiling.
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxvalues.h"

#include "faturamentofacade.h"
#include "faturamentoprodutobhandle.h"
#include "rankingbufferhandle.h"
#include "rankingdao.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// Number of notes to generate; with kItensPorNota it gives the item count printed after setup,
// 20,000 × 5 = 100,000 at full size.
const int kNotas = KxBench::Tamanho(20000, 20);
constexpr int kItensPorNota = 5;
const int kRodadas = KxBench::Tamanho(5, 1);
// kInicio and kFim cover every emission date Cadastros can produce: DATEADD(MOD(n, 365) DAY) on
// 2025-01-01 reaches at most 364 days later, which is 2025-12-31.
const QDate kInicio(2025, 1, 1);
const QDate kFim(2025, 12, 31);

// Each call gets its own RunInTransaction, with no parameters and no fetch, so it only suits
// statements and EXECUTE BLOCKs that return nothing.
void Executa(TKxConnection& connection, const QString& sql)
{
    connection.RunInTransaction([&](TFbTransaction& t) {
        TFbStatement comando(connection.Database(), t);
        comando.Prepare(sql);
        comando.Execute();
    });
}

// The registries go in before the notes, because the note rows name operation 1, products
// P000..P049, clients 1000..1399 and representatives 9000..9009.
void Cadastros(TKxConnection& connection)
{
    TKxTransacao transacao(&connection);
    Executa(connection, QStringLiteral("INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, VENDA, SERVICO) "
                                       "VALUES (1, 'VENDA', 'S', '1', '0')"));
    // Products are 'P' plus three padded digits (i = 7 gives P007). Representatives carry VENDEDOR
    // = '1'. Each client's CPF is LPAD(10000000 + i, 8) followed by '000199', so i = 5 gives
    // 10000005000199.
    Executa(connection, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN "
        "WHILE (i < 50) DO BEGIN "
        "  INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) "
        "  VALUES ('P' || LPAD(:i, 3, '0'), 'PRODUTO ' || :i, 'PROD ' || :i); i = i + 1; END "
        "i = 0; WHILE (i < 10) DO BEGIN "
        "  INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (9000 + :i, 'VENDEDOR ' || :i, '1'); "
        "  i = i + 1; END "
        "i = 0; WHILE (i < 400) DO BEGIN "
        "  INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, CPF) "
        "  VALUES (1000 + :i, 'CLIENTE ' || :i, '1', LPAD(10000000 + :i, 8, '0') || '000199'); i = i + 1; END "
        "END"));
    // Notes 1..20000 over the year; note n of client 1000 + n mod 400, its
    // items sold by representative 9000 + n mod 10; every 20th cancelled.
    Executa(connection, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE n INTEGER = 1; DECLARE j INTEGER; DECLARE item INTEGER; "
        "DECLARE st INTEGER; DECLARE d DATE; BEGIN "
        "WHILE (n <= %1) DO BEGIN "
        "  d = DATEADD(MOD(:n, 365) DAY TO DATE '2025-01-01'); "
        "  st = IIF(MOD(:n, 20) = 0, 4, 2); "
        "  INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, NUMERO, TOTALGERAL, "
        "    TIPODOCUMENTO) VALUES (:n, 1, 1000 + MOD(:n, 400), 1, LPAD(:n, 6, '0'), 500, '4'); "
        "  INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (:n, :d); "
        "  INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, DATACANCELAMENTO) "
        "    VALUES (:n, :st, IIF(:st = 4, :d + 1, NULL)); "
        "  j = 0; WHILE (j < %2) DO BEGIN "
        "    item = :n * 10 + :j; "
        "    INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, VLRUNITARIO, "
        "      TOTALLIQUIDO) VALUES (:item, :n, 'P' || LPAD(MOD(:n * 7 + :j * 11, 50), 3, '0'), 1 + :j, 20.25, "
        "      20.25 * (1 + :j)); "
        "    INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (:item); "
        "    INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR) "
        "      VALUES (:item, :item, 9000 + MOD(:n, 10)); "
        "    j = j + 1; END "
        "  n = n + 1; END "
        "END").arg(kNotas).arg(kItensPorNota));
    // One commit covers all three blocks. Item keys n * 10 + j stay unique because j stays below
    // kItensPorNota = 5. Each item's product is MOD(n * 7 + j * 11, 50), so note 1, item 2 gives 7
    // + 22 = 29, which is P029.
    transacao.Commit();
}

// The statement as a bare prepared one: named parameters become positional.
struct TDireta {
    // The SQL with every :name replaced by ?, in the order the names appeared.
    QString Sql;
    // One value per ? in Sql, so a name used twice contributes its value twice.
    QVariantList Valores;
};

// Each pass matches the first :name still left and replaces it with ?, so the next match always
// starts after the ones already handled. For example, "A = :x AND B = :y" becomes "A = ? AND B =
// ?" with values [x, y]. The upper-cased name is tried first, then the name as written. If neither
// is found, a null QVariant is added.
TDireta Direta(const TSqlComando& comando)
{
    static const QRegularExpression nome(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    TDireta direta;
    direta.Sql = comando.Sql;
    QRegularExpressionMatch m;
    while ((m = nome.match(direta.Sql)).hasMatch()) {
        direta.Valores << comando.Params.value(m.captured(1).toUpper(), comando.Params.value(m.captured(1)));
        direta.Sql.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("?"));
    }
    return direta;
}

// Parameters are bound by position, matching Direta's order. Each fetched row is taken into the
// reused linha and appended, so the result holds every row in the order the statement returns
// them.
QVector<QVector<QVariant>> Le(TKxConnection& connection, const TDireta& direta)
{
    QVector<QVector<QVariant>> linhas;
    connection.RunInTransaction(
        [&](TFbTransaction& t) {
            TFbStatement comando(connection.Database(), t);
            comando.Prepare(direta.Sql);
            for (int i = 0; i < direta.Valores.size(); ++i)
                comando.SetParam(i, direta.Valores.at(i));
            comando.Execute();
            QVector<QVariant> linha;
            while (comando.Fetch()) {
                comando.TakeRow(linha);
                linhas.append(linha);
            }
        },
        true);
    return linhas;
}

// A variant that already holds a TKxDecimal is returned unchanged. Anything else goes through its
// string form, and the TryParse result is ignored, so text that does not parse returns resultado
// as it was default-constructed.
TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal resultado;
    TKxDecimal::TryParse(valor.toString(), &resultado);
    return resultado;
}

// Fat sums billed value, Can sums cancelled value, and Qtd sums quantity whatever the kind.
struct TTotais {
    TKxDecimal Fat, Can, Qtd;
};

// The product analysis by hand: columns by position (TIPO 1, NUMERONOTA 3,
// FK_PRODUTO 5, QUANTIDADE 6, PRECOMIL 7, DESCRICAORED 12).
TTotais AnaliseDireta(const QVector<QVector<QVariant>>& linhas, QHash<QString, TTotais>& grupos)
{
    TTotais geral;
    QString anterior;
    QString notaAnterior;
    for (const QVector<QVariant>& linha : linhas) {
        const QString tipo = linha.at(1).toString();
        const QString numero = linha.at(3).toString();
        const QString produto = linha.at(5).toString();
        // A row equal to the previous row in product, short description, kind and number is
        // skipped as a repeat.
        const QString chave = produto + linha.at(12).toString() + tipo + numero;
        if (chave == anterior)
            continue;
        anterior = chave;
        // A second row for the same product and note number is also skipped, so each product
        // counts once per note.
        const QString nota = produto + numero;
        if (nota == notaAnterior)
            continue;
        notaAnterior = nota;
        const TKxDecimal qtd = Decimal(linha.at(6));
        TKxDecimal valor = qtd * Decimal(linha.at(7));
        // A product of two scaled decimals can exceed six decimal places, so it is cut back to six
        // before summing.
        if (valor.Scale() > 6)
            valor = valor.Rescaled(6);
        TTotais& grupo = grupos[produto];
        (tipo == QLatin1String("0-EMIT") ? grupo.Fat : grupo.Can) += valor;
        (tipo == QLatin1String("0-EMIT") ? geral.Fat : geral.Can) += valor;
        grupo.Qtd += qtd;
        geral.Qtd += qtd;
    }
    return geral;
}

// The ranking by hand: columns CODVEND 1, NOMEVENDEDOR 2, VALOR 6; sorted by
// representative and value from the highest down, cut at 10 per representative.
int RankingDireto(QVector<QVector<QVariant>>& linhas)
{
    std::stable_sort(linhas.begin(), linhas.end(), [](const QVector<QVariant>& a, const QVector<QVariant>& b) {
        const int nome = KxCompareValues(a.at(2), b.at(2));
        if (nome != 0)
            return nome < 0;
        const int codigo = KxCompareValues(a.at(1), b.at(1));
        if (codigo != 0)
            return codigo < 0;
        return KxCompareValues(a.at(6), b.at(6)) > 0;
    });
    QVector<QString> posicoes;
    QString atual;
    int contador = 0;
    for (const QVector<QVariant>& linha : linhas) {
        // The counter restarts whenever the representative code changes. With Cadastros' data,
        // client 1000 + k only ever meets representative 9000 + k mod 10, because 400 is a
        // multiple of 10.
        const QString chave = linha.at(1).toString();
        if (chave != atual) {
            atual = chave;
            contador = 0;
        }
        // Rows after the tenth of a representative are left out.
        if (++contador > 10)
            continue;
        // The position label is built, for example "3º", but only the count of labels leaves the
        // function.
        posicoes.append(QString::number(contador) + QStringLiteral("º"));
    }
    return posicoes.size();
}

} // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    // If the folder is not ready, the run exits with 1 before any database is created.
    if (!bench.FolderReady())
        return 1;
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("faturamento_analise.fdb"));
        TKxConnection& connection = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        Cadastros(connection);
        // The printed time covers creating the database and all three fill blocks.
        std::printf("database created in %.1f s (%d note items)\n", timer.elapsed() / 1000.0,
                    kNotas * kItensPorNota);
        // Company 1 matches the FK_EMPRESA written on every note.
        RunTimeSession()->SetCompany(1);

        // The bounds P000 and P999 enclose every product code P000..P049.
        const QString primeiro = QStringLiteral("P000");
        const QString ultimo = QStringLiteral("P999");
        // These arguments match Processa's call in the loop, so both sides read the same
        // statement.
        const TSqlComando analise =
            TFaturamentoFacade::SqlFaturamentoProduto(1, primeiro, kInicio, kFim, ultimo, false, false, true, QString());
        // These arguments match RankingClienteRepresentante's below, without the cut of 10 and the
        // final flag.
        const TSqlComando ranking =
            TRankingDAO::SqlClienteRepresentante(QStringLiteral("1"), QString(), kInicio, kFim, 0);

        TFaturamentoProdutoBHandle produto;
        TRankingBufferHandle rankingHandle;
        QVector<double> tHandle, tDireta, tRanking, tRankingDireto;
        TKxDecimal fatHandle, fatDireta;
        int linhasRanking = 0;
        int linhasRankingDireto = 0;
        // Each round times the four steps one after another. The parameter rewriting in Direta
        // falls inside the ceiling's timed span.
        for (int rodada = 0; rodada < kRodadas; ++rodada) {
            timer.restart();
            produto.Processa(1, primeiro, kInicio, kFim, ultimo, false, false, true, QString());
            // Reading the billed total happens before the clock is read, so it is part of the
            // handle's time.
            fatHandle = produto.Dados()->FieldByName(QStringLiteral("TOTALGERFAT"))->AsBCD();
            tHandle << timer.nsecsElapsed() / 1e6;

            timer.restart();
            QVector<QVector<QVariant>> linhas = Le(connection, Direta(analise));
            QHash<QString, TTotais> grupos;
            fatDireta = AnaliseDireta(linhas, grupos).Fat;
            tDireta << timer.nsecsElapsed() / 1e6;

            timer.restart();
            rankingHandle.RankingClienteRepresentante(QStringLiteral("1"), QString(), kInicio, kFim, 0, 10, false);
            linhasRanking = rankingHandle.GetDados()->RecordCount();
            tRanking << timer.nsecsElapsed() / 1e6;

            timer.restart();
            QVector<QVector<QVariant>> rankingLinhas = Le(connection, Direta(ranking));
            linhasRankingDireto = RankingDireto(rankingLinhas);
            tRankingDireto << timer.nsecsElapsed() / 1e6;
        }
        // Only the last round's billed total and ranking row count are compared. A mismatch exits
        // with 1 before any result is recorded.
        if (fatHandle != fatDireta || linhasRanking != linhasRankingDireto) {
            std::fprintf(stderr, "results differ: billed %s / %s, ranking rows %d / %d\n",
                         qPrintable(fatHandle.ToString()), qPrintable(fatDireta.ToString()), linhasRanking,
                         linhasRankingDireto);
            return 1;
        }
        // Medians are taken across the rounds for each of the four timings.
        const double h = KxBenchMedian(tHandle);
        const double d = KxBenchMedian(tDireta);
        const double r = KxBenchMedian(tRanking);
        const double rd = KxBenchMedian(tRankingDireto);
        std::printf("product analysis, %d rows, billed %s: handle %.1f ms, ceiling %.1f ms, ratio %.2f (goal 2.00)\n",
                    produto.Dados()->RecordCount(), qPrintable(fatHandle.ToString()), h, d, h / d);
        std::printf("ranking kind 0, %d rows: handle %.1f ms, ceiling %.1f ms, ratio %.2f (goal 2.00)\n",
                    linhasRanking, r, rd, r / rd);
        // Both results were compared above.
        KxBenchResultado("faturamento_analise/product", h, d, "ms", TKxBenchMeta::Razao(2), true);
        KxBenchResultado("faturamento_analise/ranking", r, rd, "ms", TKxBenchMeta::Razao(2), true);
        return 0;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
}

// Measures the product ABC curve and the billing summary over a year of
// 100.000 note items (20.000 notes of 5 items, each note paid in two
// instalments) of 1.000 products in 10 groups, on a fresh database on the disk.
//
// Measured: the product curve's buffer (the ranking statement read into the
// data set, by value, all products), and the billing summary's working set
// (products and billed items read, each item's share summed per product,
// ordered by group), plus, as a figure of its own, the whole printout
// written to a PDF. Ceilings, in the same run: the same statements read bare
// (kxsql rows), and for the summary the same sums by a plain loop over those
// rows. Goal: within 2x of the ceilings.
#include "benchcomum.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxvalues.h"

#include "curvaabcprodvendabufferhandle.h"
#include "kxdataset.h"
#include "produtodao.h"
#include "relatorioresumofaturamentodao.h"
#include "relatorioresumofaturamentoprinthandle.h"
#include "runtimesession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Builds a year of sales on a fresh database on disk, then times the product ABC curve buffer and
// the billing summary working set, each against a bare-statement ceiling. Preenche writes the
// fixtures in one transaction, and main then sets the session company before anything is measured.
// Mede alternates each measured body with its ceiling and keeps the median of each. The PDF
// printout is timed once, on its own. A run fails when the curve's row counts disagree or are
// zero, or when the summary's sums differ from the plain loop's, as well as on what
// KxBenchResultado itself decides.
const int kProdutos = KxBench::Tamanho(1000, 10);
const int kNotas = KxBench::Tamanho(20000, 20);
constexpr int kItensNota = 5;
const int kRepeticoes = KxBench::Tamanho(5, 1);
const QDate kInicio(2025, 1, 1);
const QDate kFim(2025, 12, 31);

// Pads the number to five digits with zeros, so 7 becomes "P00007"; item keys use the same text,
// so each item's FK_PRODUTO matches a product row.
QString Codigo(int n)
{
    return QStringLiteral("P%1").arg(n, 5, 10, QLatin1Char('0'));
}

// The client, the operation and the note status go in before the transaction, because every note,
// item, instalment and status row written inside it points at these keys.
void Preenche(TKxConnection& connection)
{
    kxsql::Exec(&connection, QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE', '1')"));
    kxsql::Exec(&connection, QStringLiteral("UPDATE OR INSERT INTO FATOPERNOTA (PK_OPERNOTA, DEVOLUCAO, VENDA) "
                                            "VALUES (91, '0', '1') MATCHING (PK_OPERNOTA)"));
    kxsql::Exec(&connection, QStringLiteral("UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) "
                                            "VALUES (2, 'Emitida') MATCHING (PK_NOTASAIDASTATUS)"));
    connection.RunInTransaction([&](TFbTransaction& transaction) {
        TFbStatement grupo(connection.Database(), transaction);
        grupo.Prepare(QStringLiteral("INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (?, ?)"));
        // Groups get keys 901 to 910, which is exactly the range 901 + p % 10 gives the products
        // below.
        for (int g = 1; g <= 10; ++g) {
            grupo.SetParam(0, 900 + g);
            grupo.SetParam(1, QStringLiteral("GRUPO %1").arg(g));
            grupo.Execute();
        }
        TFbStatement produto(connection.Database(), transaction);
        produto.Prepare(QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODATIVO, FK_GRUPOPROD) "
                                       "VALUES (?, ?, '1', ?)"));
        for (int p = 1; p <= kProdutos; ++p) {
            produto.SetParam(0, Codigo(p));
            // The leading letter cycles through A to Z by p % 26, so descriptions do not sort in
            // key order.
            produto.SetParam(1, QStringLiteral("%1 PRODUTO %2").arg(QChar(QLatin1Char('A' + p % 26))).arg(p));
            produto.SetParam(2, 901 + p % 10);
            produto.Execute();
        }
        TFbStatement nota(connection.Database(), transaction);
        nota.Prepare(QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, FK_OPERNOTA, "
                                    "DATAGERACAO, TIPODOCUMENTO, TOTALGERAL) VALUES (?, ?, 100, 1, 91, ?, '4', ?)"));
        TFbStatement cabecalho(connection.Database(), transaction);
        cabecalho.Prepare(QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (?, ?)"));
        TFbStatement saida(connection.Database(), transaction);
        saida.Prepare(QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (?, 2)"));
        TFbStatement item(connection.Database(), transaction);
        item.Prepare(QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, "
                                    "QUANTIDADE, VLRUNITARIO, VALORCONTABIL, TOTALLIQUIDO, DESCRICAO, FK_UNIDADEFISICA) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, 'ITEM', 'UN')"));
        TFbStatement parcela(connection.Database(), transaction);
        parcela.Prepare(QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, "
                                       "FK_ORIGEMDOC, FK_ORIGEMDOCID, DTEMISSAO, DTVENCIMENTO, VALORPARCELA, DESCRICAO) "
                                       "VALUES (?, 1, 100, ?, 1, 215, ?, ?, ?, ?, 'VENDA')"));
        // A running counter across all notes, so item keys stay unique: note n's items get keys
        // 5(n-1)+1 to 5n.
        int chaveItem = 0;
        for (int n = 1; n <= kNotas; ++n) {
            // (n * 7) % 365 keeps every date from 1 January to 31 December, inside the kInicio to
            // kFim window the reports read.
            const QDate data = kInicio.addDays((n * 7) % 365);
            qint64 total = 0;  // cents
            QVector<std::pair<int, qint64>> itens;
            for (int i = 0; i < kItensNota; ++i) {
                // Spreads the five items of a note over products 1 to kProdutos; the modulo keeps
                // p in range for any kProdutos.
                const int p = 1 + (n * 13 + i * 101) % kProdutos;
                const int quantidade = 1 + (n + i) % 5;
                // Unit prices range from 100 to 9,999 cents and depend only on the product, so a
                // product always sells at one price.
                const qint64 unitario = 100 + (p * 37) % 9900;  // cents
                // Packs price and quantity into one number, price times 100 plus quantity; this
                // only decodes because quantity stays from 1 to 5, below 100. For example, 137
                // cents times 3 packs to 13703 and unpacks at 114-115 to 3 and 137.
                itens.append({p, unitario * 100 + quantidade});
                total += unitario * quantidade;
            }
            nota.SetParam(0, n);
            nota.SetParam(1, QString::number(n));
            nota.SetParam(2, QDateTime(data, QTime(10, 0)));
            // The note total must be known before its items are written, which is why the items
            // are first built in memory and inserted afterwards.
            nota.SetParam(3, QVariant::fromValue(TKxDecimal(total, 2)));
            nota.Execute();
            cabecalho.SetParam(0, n);
            cabecalho.SetParam(1, data);
            cabecalho.Execute();
            saida.SetParam(0, n);
            saida.Execute();
            for (const auto& [p, codigo] : itens) {
                const int quantidade = int(codigo % 100);
                const qint64 unitario = codigo / 100;
                item.SetParam(0, ++chaveItem);
                item.SetParam(1, n);
                item.SetParam(2, Codigo(p));
                item.SetParam(3, QVariant::fromValue(TKxDecimal(quantidade, 0)));
                item.SetParam(4, QVariant::fromValue(TKxDecimal(unitario, 2)));
                // VALORCONTABIL and TOTALLIQUIDO both carry the same line total, price times
                // quantity, at two decimals.
                item.SetParam(5, QVariant::fromValue(TKxDecimal(unitario * quantidade, 2)));
                item.SetParam(6, QVariant::fromValue(TKxDecimal(unitario * quantidade, 2)));
                item.Execute();
            }
            // The second instalment takes total - metade, so the two always add up to the note
            // total and an odd cent goes to the second: 1001 splits as 500 and 501.
            const qint64 metade = total / 2;
            for (int k = 0; k < 2; ++k) {
                // Keys n*2 and n*2+1 never collide between notes: note 1 takes 2 and 3, note 2
                // takes 4 and 5.
                parcela.SetParam(0, n * 2 + k);
                parcela.SetParam(1, QStringLiteral("%1/%2").arg(n).arg(k + 1));
                parcela.SetParam(2, n);
                parcela.SetParam(3, data);
                // The first instalment falls due on the note date and the second 30 days later.
                parcela.SetParam(4, data.addDays(30 * k));
                parcela.SetParam(5, QVariant::fromValue(TKxDecimal(k == 0 ? metade : total - metade, 2)));
                parcela.Execute();
            }
        }
    });
}

// The median of kRepeticoes runs of each, alternated.
std::pair<double, double> Mede(const std::function<void()>& medido, const std::function<void()>& teto)
{
    std::vector<double> a, b;
    // One untimed call of each first, so neither side's timed runs pay for cold caches or
    // first-time preparation.
    medido();
    teto();
    QElapsedTimer timer;
    for (int r = 0; r < kRepeticoes; ++r) {
        timer.restart();
        medido();
        a.push_back(timer.nsecsElapsed() / 1e9);
        timer.restart();
        teto();
        b.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // With an odd count the middle element is the median: five runs give index 2, one run gives
    // index 0.
    return {a[a.size() / 2], b[b.size() / 2]};
}

}  // namespace

int main(int argc, char** argv)
{
    // An offscreen platform lets QApplication and the PDF printout run without a display, unless
    // the caller has already chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KxRegisterValueTypes();
    TKxScriptedMessageSink sink;
    TKxBenchFolder dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no folder for the database\n");
        return 1;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(dir, QStringLiteral("curvas.fdb"));
        TKxConnection& connection = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        Preenche(connection);
        // Company 1 is the FK_EMPRESA the notes and the FK_EMPRESAS the instalments were written
        // with.
        RunTimeSession()->SetCompany(1);
        std::printf("database created and filled in %.1f s\n", timer.elapsed() / 1000.0);

        // Product curve: every product ranked by value over the year.
        const TSqlComando curva = TProdutoDAO::SqlCurvaABC(1, kProdutos, kInicio, kFim, false);
        int linhasCurva = 0;
        int linhasCurvaTeto = 0;
        const auto [tCurva, tCurvaTeto] = Mede(
            [&] {
                // A fresh buffer on every run, so no run reuses rows loaded by the one before.
                TCurvaABCProdVendaBufferHandle buffer;
                buffer.Carrega(1, kProdutos, 0, kInicio, kFim);
                linhasCurva = buffer.DataSet()->RecordCount();
            },
            [&] { linhasCurvaTeto = int(kxsql::Select(&connection, curva.Sql, curva.Params).size()); });

        // Billing summary: the working set, and the same sums by a plain loop.
        const TSqlComando itens = TRelatorioResumoFaturamentoDAO::SQLItensFaturados(
            TRelatorioResumoFaturamentoDAO::fiTodos, true, kInicio, kFim);
        int produtosResumo = 0;
        qint64 somaTeto = 0;
        TKxDecimal somaMedida;
        const auto [tResumo, tResumoTeto] = Mede(
            [&] {
                TRelatorioResumoFaturamentoPrintHandle resumo;
                resumo.DataInicial = kInicio;
                resumo.DataFinal = kFim;
                resumo.Filtro = TRelatorioResumoFaturamentoDAO::fiTodos;
                resumo.Totaliza();
                produtosResumo = resumo.Produtos().size();
                // Reset on every run, otherwise the sum would grow across the warm-up and timed
                // runs.
                somaMedida = TKxDecimal();
                for (const auto& p : resumo.Produtos())
                    somaMedida += p.valor;
            },
            [&] {
                QHash<QString, int> grupos;
                // Reads the product list too, so the ceiling pays for the same two reads the
                // working set makes.
                for (const auto& row : kxsql::Select(&connection, TRelatorioResumoFaturamentoDAO::SQLProdutos()))
                    grupos.insert(row[0].toString(), 0);
                QHash<QString, qint64> somas;
                const auto rows = kxsql::Select(&connection, itens.Sql, itens.Params);
                for (const auto& row : rows) {
                    const TKxDecimal total = row[5].value<TKxDecimal>();
                    const TKxDecimal quantidade = row[0].value<TKxDecimal>();
                    // Each row adds column 5 times column 0, per key in column 3, as an integer
                    // number of ten-thousandths; using whole units keeps the per-product sums
                    // exact.
                    somas[row[3].toString()] += (total * quantidade).Rescaled(4).Units();
                }
                QVector<std::pair<QString, qint64>> lista;
                for (auto it = somas.cbegin(); it != somas.cend(); ++it)
                    lista.append({it.key(), it.value()});
                // Sorting mirrors the working set's ordering cost; the total in somaTeto does not
                // depend on the order.
                std::sort(lista.begin(), lista.end());
                somaTeto = 0;
                for (const auto& par : lista)
                    somaTeto += par.second;
            });

        // A handle of its own, filled with the same dates and filter, so the PDF time is not mixed
        // into the medians.
        TRelatorioResumoFaturamentoPrintHandle impressao;
        impressao.DataInicial = kInicio;
        impressao.DataFinal = kFim;
        impressao.Filtro = TRelatorioResumoFaturamentoDAO::fiTodos;
        timer.restart();
        impressao.ExecutePdf(dir.filePath(QStringLiteral("resumo.pdf")));
        const double tPdf = timer.nsecsElapsed() / 1e9;

        std::printf("%d notes, %d items, %d instalments; median of %d runs\n", kNotas, kNotas * kItensNota, kNotas * 2,
                    kRepeticoes);
        std::printf("product curve, buffer (%d rows)        %8.3f s\n", linhasCurva, tCurva);
        std::printf("product curve, bare statement          %8.3f s\n", tCurvaTeto);
        std::printf("billing summary, working set (%d)     %8.3f s\n", produtosResumo, tResumo);
        std::printf("billing summary, bare rows + plain sums %7.3f s\n", tResumoTeto);
        std::printf("billing summary printout to PDF (%d pages) %.3f s\n", impressao.Paginas(), tPdf);
        // Both sums are compared at four decimals, the scale the ceiling summed at.
        if (somaMedida.Rescaled(4).Units() != somaTeto)
            std::printf("WARNING: the sums differ (%s against %lld ten-thousandths)\n",
                        qPrintable(somaMedida.ToString()), somaTeto);
        const double r1 = tCurva / tCurvaTeto;
        const double r2 = tResumo / tResumoTeto;
        std::printf("curve ratio %.2fx (goal 2x): %s\n", r1, r1 <= 2 ? "met" : "NOT met");
        std::printf("summary ratio %.2fx (goal 2x): %s\n", r2, r2 <= 2 ? "met" : "NOT met");
        // The curve passes only when the buffer and the bare statement return the same nonzero row
        // count.
        const bool curvaOk = KxBenchResultado("curvas_resumo/curve", tCurva, tCurvaTeto, "s", TKxBenchMeta::Razao(2),
                                              linhasCurva == linhasCurvaTeto && linhasCurva > 0);
        const bool resumoOk = KxBenchResultado("curvas_resumo/summary", tResumo, tResumoTeto, "s",
                                               TKxBenchMeta::Razao(2), somaMedida.Rescaled(4).Units() == somaTeto);
        // Either failure turns into a nonzero exit code.
        if (!curvaOk || !resumoOk)
            return 1;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}

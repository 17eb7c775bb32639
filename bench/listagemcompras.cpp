// Measures the purchase listing by product on a fresh database on the disk:
// 100,000 delivery lines (10,000 orders of 10 items, one line each) opened
// through the listing's SQL (SqlListagem), the handle's opening (AbreListagem)
// and its client-side order (OrdenaListagem). Beside it, the ceiling runs the
// same SELECT through a plain prepared statement into a vector of rows and
// sorts the vector by the same keys. Both times, rows/s and their ratio are
// printed (goal: within 3x).
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxdataset.h"

#include "listagemcomprasdao.h"
#include "listagemcomprashandle.h"
#include "runtimesession.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace {

// Seeds a purchase database through prepared inserts in one transaction, then times two readers of
// the same SELECT. The first is the listing path: SqlListagem builds the statement, AbreListagem
// opens the dataset and OrdenaListagem sorts it. The second is a ceiling that binds the
// statement's named parameters by position, fetches every row into vectors and sorts them with
// std::stable_sort over the keys the handle reports through CamposOrdem. main loads the database
// ids and sets company 1 before seeding, runs each reader once unmeasured, then alternates them
// and compares their medians and row counts.
const int kPedidos = KxBench::Tamanho(10000, 10);
constexpr int kItens = 10;  // one delivery line each: 100,000 lines
const int kProdutos = KxBench::Tamanho(2000, 20);
constexpr int kFornecedores = 200;
constexpr int kGrupos = 20;
constexpr int kGrupoBase = 7000;
constexpr int kFornecedorBase = 70000;
const int kRepeticoes = KxBench::Tamanho(3, 1);
const QDate kInicio(2026, 1, 1);

// Zero-pads to five digits, so product 42 becomes "P00042" and codes up to P99999 sort as text in
// the same order as their numbers.
QString Produto(int n) { return QStringLiteral("P%1").arg(n, 5, 10, QLatin1Char('0')); }

// Prepares each of the eight statements once and re-executes it with new parameters per row, all
// in one transaction committed at the end; groups, products and suppliers go in before the orders
// whose rows carry their keys.
void Cadastros(TKxConnection& connection)
{
    TFbDatabase& banco = connection.Database();
    TFbTransaction transacao(banco);
    transacao.Start();
    TFbStatement grupo(banco, transacao);
    TFbStatement produto(banco, transacao);
    TFbStatement fornecedor(banco, transacao);
    TFbStatement nota(banco, transacao);
    TFbStatement entrada(banco, transacao);
    TFbStatement pedido(banco, transacao);
    TFbStatement item(banco, transacao);
    TFbStatement linha(banco, transacao);
    grupo.Prepare(QStringLiteral("INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (?, ?)"));
    produto.Prepare(QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES (?, ?, ?)"));
    fornecedor.Prepare(QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (?, ?, '1')"));
    nota.Prepare(QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, DATAGERACAO, "
                                "TOTALGERAL) VALUES (?, 1, ?, ?, ?, 1000)"));
    entrada.Prepare(QStringLiteral("INSERT INTO PEDIDOENTRADA (PK_PEDIDONOTA, FK_PEDIDOENTRADASTATUS) VALUES (?, ?)"));
    pedido.Prepare(QStringLiteral("INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (?)"));
    item.Prepare(QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, NUMEROITEM, FK_PRODUTO, "
                                "DESCRICAO, VLRUNITARIO) VALUES (?, ?, ?, ?, ?, ?)"));
    linha.Prepare(QStringLiteral("INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, "
                                 "QUANTIDADE, QUANTENTREGUE, DATAPREVENTREGA, FINALIZADO, EXCEDENTE) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (int g = 1; g <= kGrupos; ++g) {
        grupo.SetParam(0, kGrupoBase + g);
        grupo.SetParam(1, QStringLiteral("GRUPO %1").arg(g));
        grupo.Execute();
    }
    for (int n = 0; n < kProdutos; ++n) {
        produto.SetParam(0, Produto(n));
        produto.SetParam(1, QStringLiteral("PRODUTO ") + Produto(n));
        // Spreads products over the 20 groups: n = 25 gives 7000 + 1 + 5 = 7006.
        produto.SetParam(2, kGrupoBase + 1 + n % kGrupos);
        produto.Execute();
    }
    for (int f = 1; f <= kFornecedores; ++f) {
        fornecedor.SetParam(0, kFornecedorBase + f);
        fornecedor.SetParam(1, QStringLiteral("FORNECEDOR %1").arg(f, 4, 10, QLatin1Char('0')));
        fornecedor.Execute();
    }
    int chave = 0;
    // Order keys run from 100001 to 100000 + kPedidos, and each key gets a note, an entry and an
    // order row.
    for (int p = 1; p <= kPedidos; ++p) {
        const int pk = 100000 + p;
        nota.SetParam(0, pk);
        // p % 200 walks the suppliers: p = 1 gives 70002 and p = 200 wraps to 70001.
        nota.SetParam(1, kFornecedorBase + 1 + p % kFornecedores);
        nota.SetParam(2, QString::number(p));
        // Emission dates fall within 300 days after kInicio, and the delivery dates set below run
        // 30 to 329 days after it, all inside the filter's 400-day range.
        nota.SetParam(3, kInicio.addDays(p % 300));
        nota.Execute();
        entrada.SetParam(0, pk);
        // Entry statuses cycle through 1 to 6.
        entrada.SetParam(1, 1 + p % 6);
        entrada.Execute();
        pedido.SetParam(0, pk);
        pedido.Execute();
        for (int i = 1; i <= kItens; ++i) {
            // One counter keys both the item and its delivery line, so each line's key equals the
            // key of the item it points at.
            ++chave;
            // Picks the product by a stride: p = 1, i = 1 gives (7 + 13) % 2000 = 20, so "P00020".
            const int n = (p * 7 + i * 13) % kProdutos;
            item.SetParam(0, chave);
            item.SetParam(1, pk);
            item.SetParam(2, i);
            item.SetParam(3, Produto(n));
            item.SetParam(4, QStringLiteral("PRODUTO ") + Produto(n));
            item.SetParam(5, QVariant::fromValue(TKxDecimal(150 + i, 2)));
            item.Execute();
            linha.SetParam(0, chave);
            linha.SetParam(1, chave);
            linha.SetParam(2, QVariant::fromValue(TKxDecimal(10 + i, 0)));
            // Items 3, 6 and 9 of every order get a delivered quantity above the ordered one (item
            // 3: 13 ordered, 15 delivered) and are flagged finished and excess. The other seven
            // items have 4 delivered against 11 to 20 ordered.
            linha.SetParam(3, QVariant::fromValue(TKxDecimal(i % 3 == 0 ? 12 + i : 4, 0)));
            linha.SetParam(4, kInicio.addDays(30 + p % 300));
            linha.SetParam(5, i % 3 == 0 ? QStringLiteral("1") : QStringLiteral("0"));
            linha.SetParam(6, i % 3 == 0 ? QStringLiteral("1") : QStringLiteral("0"));
            linha.Execute();
        }
    }
    transacao.Commit();
}

TFiltroListagemCompras Filtro()
{
    TFiltroListagemCompras filtro;
    filtro.Agrupamento = QStringLiteral("produto");
    filtro.Estado = QStringLiteral("todos");
    filtro.DataInicial = kInicio;
    filtro.DataFinal = kInicio.addDays(400);
    return filtro;
}

// The listing as the screen opens it; answers the rows.
int Listagem()
{
    const TFiltroListagemCompras filtro = Filtro();
    // The handle opens and then sorts this same dataset in place; the count is read after both,
    // and the unique_ptr frees the dataset on return.
    std::unique_ptr<TKxDataSet> dados = TListagemComprasFacade::SqlListagem(1, filtro).CriaQuery();
    TListagemComprasHandle::AbreListagem(dados.get());
    TListagemComprasHandle::OrdenaListagem(dados.get(), filtro.Agrupamento);
    return dados->RecordCount();
}

// The same SELECT through a plain prepared statement into a vector of rows,
// sorted by the handle's keys; answers the rows.
int Teto(TKxConnection& connection)
{
    const TSqlComando comando = TListagemComprasFacade::SqlListagem(1, Filtro());
    QString sql = comando.Sql;
    QVariantList valores;
    // Collects one value per placeholder occurrence, in text order, so a name used twice binds
    // twice and matches the positional ? marks that the replace puts in. Only upper-case names
    // match, and the static expression is compiled once for all calls.
    static const QRegularExpression parametro(QStringLiteral(":([A-Z_][A-Z0-9_]*)"));
    for (auto m = parametro.globalMatch(comando.Sql); m.hasNext();)
        valores << comando.Params.value(m.next().captured(1));
    sql.replace(parametro, QStringLiteral("?"));
    TFbDatabase& banco = connection.Database();
    TFbTransaction transacao(banco);
    transacao.Start();
    TFbStatement consulta(banco, transacao);
    consulta.Prepare(sql);
    for (int i = 0; i < valores.size(); ++i)
        consulta.SetParam(i, valores.at(i));
    // Rows are copied out as QVariant vectors before the commit, so the sort below works on those
    // values alone.
    QVector<QVector<QVariant>> linhas = KxBench::Linhas(consulta);
    transacao.Commit();
    QVector<int> chaves;
    // CamposOrdem answers a comma-separated field list; each name becomes a column index of the
    // prepared statement, keeping the handle's key order.
    for (const QString& campo : TListagemComprasHandle::CamposOrdem(QStringLiteral("produto")).split(QLatin1Char(',')))
        chaves << consulta.ColumnIndex(campo);
    // Compares key by key. A pair that is equal or unordered under QVariant::compare passes on to
    // the next key, and rows equal on every key return false, so std::stable_sort keeps their
    // fetch order.
    std::stable_sort(linhas.begin(), linhas.end(), [&chaves](const QVector<QVariant>& a, const QVector<QVariant>& b) {
        for (int c : chaves) {
            const QPartialOrdering ordem = QVariant::compare(a.at(c), b.at(c));
            if (ordem == QPartialOrdering::Less)
                return true;
            if (ordem == QPartialOrdering::Greater)
                return false;
        }
        return false;
    });
    return linhas.size();
}

}  // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    // Without a ready folder nothing is created and the run ends with status 1.
    if (!bench.FolderReady())
        return 1;
    try {
        QElapsedTimer timer;
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("listagemcompras.fdb"));
        TKxConnection& connection = banco.Connection();
        // Database ids are loaded and company 1 is set before seeding; the notes Cadastros inserts
        // all carry company 1.
        TKxConnection::LoadDatabaseIds();
        RunTimeSession()->SetCompany(1);
        Cadastros(connection);
        // This time covers opening the database and seeding; the timer is restarted for every
        // measured run below.
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);

        // A first run of each warms the caches alike; then they alternate.
        Listagem();
        Teto(connection);
        QVector<double> tempos, tetos;
        int linhas = 0;
        int linhasTeto = 0;
        // Each round times the listing first and the ceiling second, in seconds from nsecsElapsed;
        // the row counts kept are those of the last round.
        for (int r = 0; r < kRepeticoes; ++r) {
            timer.restart();
            linhas = Listagem();
            tempos << timer.nsecsElapsed() / 1e9;
            timer.restart();
            linhasTeto = Teto(connection);
            tetos << timer.nsecsElapsed() / 1e9;
        }
        const double tempo = KxBenchMedian(tempos);
        const double teto = KxBenchMedian(tetos);
        // Rows per second divide the last round's row count by the median time: 100,000 rows in
        // 0.5 s print 200000.
        std::printf("listing by product, %d delivery lines (median of %d): %.3f s, %.0f rows/s\n", linhas,
                    kRepeticoes, tempo, linhas / tempo);
        std::printf("plain prepared statement and sort, %d rows: %.3f s, %.0f rows/s\n", linhasTeto, teto,
                    linhasTeto / teto);
        std::printf("ratio: %.2fx (goal: within 3x): %s\n", tempo / teto, tempo / teto <= 3 ? "met" : "NOT met");
        // The result counts as checked only when both sides returned the same, nonzero number of
        // rows.
        KxBenchResultado("listagemcompras", tempo, teto, "s", TKxBenchMeta::Razao(3), linhas == linhasTeto && linhas > 0);
        // The exit status follows only the row counts; a missed 3x goal is printed but still exits
        // 0.
        return linhas == linhasTeto ? 0 : 1;
    } catch (const std::exception& erro) {
        // Any std::exception from seeding or from the runs ends the program with status 1.
        std::fprintf(stderr, "failed: %s\n", erro.what());
        return 1;
    }
}

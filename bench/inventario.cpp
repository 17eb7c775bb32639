// Measures the inventory book P7 of a date on a fresh database on the disk:
// 20,000 products of inventory groups, each with a balance at two own places
// and an average cost, some places marked as held by or for third parties.
// The ceiling, in the same run, runs the same selection as a plain prepared
// statement and reduces the fetched rows to one per product and group in a
// plain vector with the same values (quantity to five decimals times the unit
// cost to the cent). Each side runs three times, alternating; the medians and
// their ratio are printed (aim: within 2x).
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "inventariodao.h"
#include "inventariohandle.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "kxwaitsink.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

const int kProdutos = KxBench::Tamanho(20000, 20);
constexpr int kLocais = 4;  // 1 and 2 own, 3 at third parties, 4 of third parties
const QDate kData(2026, 3, 31);

// Each product sits at two of the four places: most at 1 and 2, every tenth
// at 1 and 3, every twentieth at 2 and 4.
std::pair<int, int> LocaisDoProduto(int n)
{
    if (n % 20 == 0)
        return {2, 4};
    if (n % 10 == 0)
        return {1, 3};
    return {1, 2};
}

void Cadastros(TKxConnection& connection)
{
    kxsql::Exec(&connection, "UPDATE ALLEMPRESAS SET CNPJ = '11222333000181', IE = '110042490114', "
                             "FK_ATIVIDADEEMPRESA = 2 WHERE PK_EMPRESAS = 1");
    kxsql::Exec(&connection, "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (901, 'FERRAGENS')");
    for (int local = 1; local <= kLocais; ++local)
        kxsql::Exec(&connection,
                    "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, TIPOLOCAL) "
                    "VALUES (:L, 'LOCAL', 1, '0')",
                    {{"L", local}});
    kxsql::Exec(&connection, "INSERT INTO FATLOCALESTOQUETERCEIROS (FK_LOCALESTOQUE, TIPO) VALUES (2, 2)");
    kxsql::Exec(&connection, "INSERT INTO FATLOCALESTOQUETERCEIROS (FK_LOCALESTOQUE, TIPO) VALUES (3, 0)");
    kxsql::Exec(&connection, "INSERT INTO FATLOCALESTOQUETERCEIROS (FK_LOCALESTOQUE, TIPO) VALUES (4, 1)");
    for (int c = 1; c <= 50; ++c)
        kxsql::Exec(&connection,
                    "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESMEMBRAMENTO) VALUES (:K, :C, :K)",
                    {{"K", c}, {"C", QStringLiteral("%1.00.00").arg(1000 + c)}});

    TFbDatabase& banco = connection.Database();
    TFbTransaction transacao(banco);
    TFbStatement produto(banco, transacao), custo(banco, transacao), lugar(banco, transacao),
        saldo(banco, transacao);
    produto.Prepare(QStringLiteral(
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, GRUPOINVENTARIO, FK_CLASFISCAL, FK_GRUPOPROD, "
        "FK_UNIDADEESTOQUE) VALUES (?, ?, ?, ?, ?, 901, 'UN')"));
    custo.Prepare(QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, DATA, TIPOTABELA, "
                                 "TIPO, CUSTOMEDIOUNIT) VALUES (?, ?, 1, '2026-03-10', 'PERM', 'CO', ?)"));
    lugar.Prepare(QStringLiteral(
        "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_LOCALESTOQUE) VALUES (?, ?, ?)"));
    saldo.Prepare(QStringLiteral("INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, "
                                 "SALDO) VALUES (?, ?, ?, '2026-03-01', ?)"));
    transacao.Start();
    int chave = 0;
    for (int n = 1; n <= kProdutos; ++n) {
        const QString pk = QStringLiteral("P%1").arg(n, 6, 10, QLatin1Char('0'));
        produto.SetParam(0, pk);
        produto.SetParam(1, QStringLiteral("PRODUTO %1").arg(n));
        produto.SetParam(2, QStringLiteral("PRODUTO %1").arg(n));
        produto.SetParam(3, QString::number(1 + n % 8));
        produto.SetParam(4, 1 + n % 50);
        produto.Execute();
        custo.SetParam(0, n);
        custo.SetParam(1, pk);
        custo.SetParam(2, QVariant::fromValue(TKxDecimal(100 + n % 997, 2)));
        custo.Execute();
        const auto [a, b] = LocaisDoProduto(n);
        for (int local : {a, b}) {
            ++chave;
            lugar.SetParam(0, chave);
            lugar.SetParam(1, pk);
            lugar.SetParam(2, local);
            lugar.Execute();
            saldo.SetParam(0, chave);
            saldo.SetParam(1, pk);
            saldo.SetParam(2, local);
            saldo.SetParam(3, QVariant::fromValue(TKxDecimal(1000 + (n * 7 + local) % 5000, 3)));
            saldo.Execute();
        }
    }
    transacao.Commit();
}

struct TLinhaTeto {
    std::string grupo, produto;
    TKxDecimal quantidade, unitario, valor;
};

// The ceiling: the same statement, prepared and fetched by hand, reduced to
// one row per product and group in a plain vector.
double Teto(TKxConnection& connection, TKxDecimal* total, int* linhasLivro)
{
    const TSqlComando sql = TInventarioDao::GetSqlModeloP7(1, kData);
    QStringList nomes;
    const QString texto = FbReplaceNamedParams(sql.Sql, &nomes);
    QElapsedTimer timer;
    timer.start();
    TFbDatabase& banco = connection.Database();
    TFbTransaction transacao(banco);
    transacao.Start(true);
    TFbStatement consulta(banco, transacao);
    consulta.Prepare(texto);
    for (int i = 0; i < nomes.size(); ++i)
        consulta.SetParam(i, sql.Params.value(nomes[i]));
    consulta.Execute();
    std::vector<TLinhaTeto> linhas;
    linhas.reserve(2 * kProdutos);
    while (consulta.Fetch()) {
        TLinhaTeto l;
        l.quantidade = KxBench::AsDecimal(consulta.Value(5));
        if (l.quantidade <= TKxDecimal())
            continue;
        l.produto = consulta.Value(1).toString().trimmed().toStdString();
        l.unitario = KxBench::AsDecimal(consulta.Value(4));
        const QString tipo = consulta.Value(8).toString().trimmed();
        l.grupo = tipo == QLatin1String("1")   ? "9998"
                  : tipo == QLatin1String("0") ? "9999"
                                               : consulta.Value(7).toString().trimmed().toStdString();
        linhas.push_back(std::move(l));
    }
    transacao.Commit();
    std::sort(linhas.begin(), linhas.end(), [](const TLinhaTeto& a, const TLinhaTeto& b) {
        return std::tie(a.grupo, a.produto) < std::tie(b.grupo, b.produto);
    });
    std::vector<TLinhaTeto> livro;
    livro.reserve(linhas.size());
    for (const TLinhaTeto& l : linhas) {
        if (!livro.empty() && livro.back().grupo == l.grupo && livro.back().produto == l.produto)
            livro.back().quantidade += l.quantidade;
        else
            livro.push_back(l);
    }
    for (TLinhaTeto& l : livro)
        l.valor = l.quantidade.Rescaled(5) * l.unitario.Rescaled(2);
    const double segundos = timer.nsecsElapsed() / 1e9;
    *total = {};
    for (const TLinhaTeto& l : livro)
        *total += l.valor;
    *linhasLivro = int(livro.size());
    return segundos;
}

// The measure, on the database with its rows.
int Mede(TKxDiskBench&, TKxConnection& connection)
{
    QElapsedTimer timer;
    timer.start();
    const TKxWaitSink anterior = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});

    // Three rounds each, alternating, the medians compared: the first
    // read after the rows were written is not what the clerk waits for.
    TInventarioHandle handle;
    TKxDecimal totalTeto;
    int linhasTeto = 0;
    std::vector<double> livroTempos, tetoTempos;
    for (int rodada = 0; rodada < KxBench::Tamanho(3, 1); ++rodada) {
        timer.restart();
        handle.GeraModeloP7(1, kData);
        livroTempos.push_back(timer.nsecsElapsed() / 1e9);
        tetoTempos.push_back(Teto(connection, &totalTeto, &linhasTeto));
    }
    const double livroS = KxBenchMedian(livroTempos);
    const double tetoS = KxBenchMedian(tetoTempos);
    KxSetWaitSink(anterior);

    // Both sides must reach the same book.
    TKxClientDataSet* p7 = handle.ModeloP7();
    TKxDecimal total;
    int linhas = 0;
    for (p7->First(); !p7->Eof(); p7->Next()) {
        total += p7->FieldByName(QStringLiteral("ValorTotal1"))->AsBCD();
        ++linhas;
    }
    if (linhas != linhasTeto || total.Rescaled(2) != totalTeto.Rescaled(2)) {
        std::fprintf(stderr, "book of %d rows (%s), ceiling %d rows (%s)\n", linhas,
                     qPrintable(total.ToString()), linhasTeto, qPrintable(totalTeto.ToString()));
        return 1;
    }
    std::printf("P7 book of %d products in two places each (%d rows): %.3f s (median of 3; first %.3f s)\n",
                kProdutos, linhas, livroS, livroTempos.front());
    std::printf("ceiling (prepared statement + plain vector): %.3f s (median of 3; first %.3f s)\n", tetoS,
                tetoTempos.front());
    std::printf("ratio: %.2fx (goal 2x)\n", livroS / tetoS);
    // Both books were compared above.
    KxBenchResultado("inventario", livroS, tetoS, "s", TKxBenchMeta::Razao(2), true);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return KxRunDiskBench(argc, argv, QStringLiteral("inventario.fdb"), Cadastros, Mede);
}

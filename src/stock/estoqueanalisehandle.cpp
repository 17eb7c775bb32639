/*
 * Runs a stock analysis in fixed phases: it loads the period's ledger movements, reads each
 * product's opening balance, sums entries and exits per product, reads closing balances and
 * compares them with opening plus entries minus exits, then totals the filtered products by group.
 * Analisar clears the three tables and calls the phases in an order each one depends on. Movements
 * must be sorted by product, and the product table by key, before AcumulaMovimentos can search it.
 * AcumulaGrupos reads through Produtos(), so the filter settings are stored first. Progresso, when
 * set, receives every step of every phase.
 */
#include "estoqueanalisehandle.h"

#include "estoquedao.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"

#include <QHash>

#include <algorithm>

namespace {

// Decimal places every amount of the analysis is rescaled to, so sums and comparisons all work at
// the same scale.
const int kEscalaAnalise = 4;

TKxDecimal AnaliseQuatro(const QVariant& valor)
{
    // A null column becomes zero at four places, so later sums and comparisons never meet a null
    // value.
    return valor.isNull() ? TKxDecimal(0, kEscalaAnalise) : valor.value<TKxDecimal>().Rescaled(kEscalaAnalise);
}

TKxDecimal AnaliseZero() { return TKxDecimal(0, kEscalaAnalise); }

const QString kNaoLocalizado = QStringLiteral("-Produto não localizado no Cache.");

} // namespace

void TEstoqueAnaliseHandle::Passo(const QString& texto, int posicao, int maximo) const
{
    // The callback is optional; an empty std::function is skipped because calling it would throw
    // std::bad_function_call.
    if (Progresso)
        Progresso(texto, posicao, maximo);
}

int TEstoqueAnaliseHandle::IndiceProduto(const QString& produto) const
{
    // The product table is ordered by key while the analysis runs.
    const auto it = std::lower_bound(m_produtos.cbegin(), m_produtos.cend(), produto,
                                     [](const TProduto& p, const QString& chave) { return p.fk_produto < chave; });
    // lower_bound returns the first product whose key is not less than the one sought, so the key
    // must also match exactly; otherwise -1. This only works while m_produtos is sorted by
    // fk_produto, which the last sort in LeSaldoInicial ensures.
    return (it != m_produtos.cend() && it->fk_produto == produto) ? int(it - m_produtos.cbegin()) : -1;
}

void TEstoqueAnaliseHandle::Analisar(int empresa, int grupoIni, int grupoFim, bool mostrarTodos,
                                     const TKxDecimal& diferencaMinima, const QDate& dataIni, const QDate& dataFim,
                                     const QString& locais, const QString& operacoes)
{
    // Stored before the phases run because AcumulaGrupos goes through Produtos(), which filters
    // with these two values.
    m_mostrarTodos = mostrarTodos;
    m_diferencaMinima = diferencaMinima;
    // Cleared so a second run on the same object starts from empty tables instead of appending to
    // the previous ones.
    m_produtos.clear();
    m_grupos.clear();
    m_movimentos.clear();
    CarregaMovimentos(empresa, grupoIni, grupoFim, dataIni, dataFim, locais, operacoes);
    // The opening balance is read as of the day before the period, so movements dated on dataIni
    // count as entries or exits and not as opening stock; a period starting on the 10th reads the
    // balance at the 9th.
    LeSaldoInicial(empresa, grupoIni, grupoFim, dataIni.addDays(-1), locais);
    // Must follow LeSaldoInicial: it looks each product up in the table that phase builds and
    // sorts.
    AcumulaMovimentos();
    // Must follow AcumulaMovimentos, since the calculated final value uses the entry and exit
    // values it sets.
    LeSaldoFinal(empresa, dataFim, locais);
    AcumulaGrupos();
}

void TEstoqueAnaliseHandle::CarregaMovimentos(int empresa, int grupoIni, int grupoFim, const QDate& de,
                                              const QDate& ate, const QString& locais, const QString& operacoes)
{
    const TSqlComando comando =
        TEstoqueDAO::SQLMovimentosPrecoMedio(empresa, grupoIni, grupoFim, de, ate, operacoes, locais);
    for (const kxsql::TRow& r : kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params)) {
        TMovimento m;
        m.fk_grupoProd = r[0].toInt();
        m.GrupoDescr = kxsql::Text(r[1]);
        m.fk_produto = kxsql::Text(r[2]);
        m.ProdDescr = kxsql::Text(r[3]);
        m.data = r[4].toDate();
        m.qtdMov = AnaliseQuatro(r[5]);
        m.TipoMov = kxsql::Text(r[6]);
        m.vlrUnit = AnaliseQuatro(r[7]);
        m.custoMedio = AnaliseQuatro(r[8]);
        m.qtdEstoque = AnaliseQuatro(r[9]);
        m.custoMedioTotal = AnaliseQuatro(r[10]);
        m.vlrTotal = AnaliseQuatro(r[11]);
        m.pk_precomedio = kxsql::Key(r[12]);
        m.descricao = kxsql::Text(r[13]);
        m_movimentos << m;
    }
    // Product, then date, then ledger key: each product's rows become one contiguous run, which
    // the run-by-run loop in AcumulaMovimentos needs, and Movimentos() returns this order.
    std::stable_sort(m_movimentos.begin(), m_movimentos.end(), [](const TMovimento& a, const TMovimento& b) {
        if (a.fk_produto != b.fk_produto)
            return a.fk_produto < b.fk_produto;
        if (a.data != b.data)
            return a.data < b.data;
        return a.pk_precomedio < b.pk_precomedio;
    });
}

void TEstoqueAnaliseHandle::LeSaldoInicial(int empresa, int grupoIni, int grupoFim, const QDate& data,
                                           const QString& locais)
{
    const TSqlComando comando = TEstoqueDAO::SQLProdutosPorGrupo(grupoIni, grupoFim);
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params);
    const QString texto = QStringLiteral("Lendo saldo inicial");
    for (int i = 0; i < linhas.size(); ++i) {
        const kxsql::TRow& r = linhas[i];
        TProduto p;
        p.fk_produto = kxsql::Text(r[0]);
        p.fk_grupoProd = r[1].toInt();
        p.grupoDescr = kxsql::Text(r[2]);
        p.prodDescr = kxsql::Text(r[3]);
        // Fills the opening quantity and value through its two output arguments.
        TEstoqueDAO::SaldoAnterior(empresa, p.fk_produto, data, locais, p.QtdSaldoAnt, p.VlrAnterior);
        // Zeroed so a product with no movement in the period still computes with zero entries and
        // exits.
        p.QtdEntrada = p.VlrEntrada = p.QtdSaida = p.VlrSaida = AnaliseZero();
        p.VlrFinalCalc = p.VlrFinal = p.QtdFinal = p.VlrDifFinal = AnaliseZero();
        m_produtos << p;
        Passo(texto, i + 1, int(linhas.size()));
    }
    // The key order the look-ups rely on, whatever the collation gave.
    std::stable_sort(m_produtos.begin(), m_produtos.end(),
                     [](const TProduto& a, const TProduto& b) { return a.fk_produto < b.fk_produto; });
}

void TEstoqueAnaliseHandle::AcumulaMovimentos()
{
    const QString texto = QStringLiteral("Acumulando Entradas e Saídas");
    int i = 0;
    // Walks the movements one product run at a time; the inner loop advances i past the run, and
    // the outer loop picks up the next product.
    while (i < m_movimentos.size()) {
        const QString produto = m_movimentos[i].fk_produto;
        TKxDecimal qtdEntrada = AnaliseZero(), vlrEntrada = AnaliseZero(), qtdSaida = AnaliseZero(), vlrSaida = AnaliseZero();
        for (; i < m_movimentos.size() && m_movimentos[i].fk_produto == produto; ++i) {
            const TMovimento& m = m_movimentos[i];
            // Row value is quantity times unit price at four places, e.g. 2.5000 × 3.1234 =
            // 7.8085.
            const TKxDecimal valor = (m.qtdMov * m.vlrUnit).Rescaled(kEscalaAnalise);
            // Any type other than "E" is summed as an exit.
            if (m.TipoMov == QLatin1String("E")) {
                qtdEntrada += m.qtdMov;
                vlrEntrada += valor;
            } else {
                qtdSaida += m.qtdMov;
                vlrSaida += valor;
            }
            Passo(texto, i + 1, int(m_movimentos.size()));
        }
        const int indice = IndiceProduto(produto);
        // A movement of a product missing from the group's product table aborts the whole analysis
        // with an exception, leaving the tables as filled so far.
        if (indice < 0)
            throw EKxError(kNaoLocalizado);
        TProduto& p = m_produtos[indice];
        // Only products with movements get these values; the rest keep the zeros set when the
        // table was read.
        p.QtdEntrada = qtdEntrada.Rescaled(kEscalaAnalise);
        p.VlrEntrada = vlrEntrada.Rescaled(kEscalaAnalise);
        p.QtdSaida = qtdSaida.Rescaled(kEscalaAnalise);
        p.VlrSaida = vlrSaida.Rescaled(kEscalaAnalise);
    }
}

void TEstoqueAnaliseHandle::LeSaldoFinal(int empresa, const QDate& data, const QString& locais)
{
    const QString texto = QStringLiteral("Lendo saldo final");
    for (int i = 0; i < m_produtos.size(); ++i) {
        TProduto& p = m_produtos[i];
        TEstoqueDAO::SaldoAnterior(empresa, p.fk_produto, data, locais, p.QtdFinal, p.VlrFinal);
        // Calculated closing value = opening + entries − exits, e.g. 100 + 40 − 25 = 115; a
        // recorded 112 then gives a difference of 3.
        p.VlrFinalCalc = (p.VlrAnterior + p.VlrEntrada - p.VlrSaida).Rescaled(kEscalaAnalise);
        const TKxDecimal diferenca = p.VlrFinalCalc - p.VlrFinal;
        // The absolute difference is kept, so the filter and the group totals work on its size,
        // not its sign.
        p.VlrDifFinal = (diferenca < AnaliseZero() ? -diferenca : diferenca).Rescaled(kEscalaAnalise);
        Passo(texto, i + 1, int(m_produtos.size()));
    }
}

bool TEstoqueAnaliseHandle::PassaFiltro(const TProduto& p) const
{
    // Unless every product is wanted, products whose difference is exactly zero are dropped.
    if (!m_mostrarTodos && p.VlrDifFinal == AnaliseZero())
        return false;
    // A zero minimum means no minimum; otherwise smaller differences are hidden, e.g. with a
    // minimum of 0.5 a difference of 0.3 is dropped.
    if (m_diferencaMinima != AnaliseZero() && p.VlrDifFinal < m_diferencaMinima)
        return false;
    return true;
}

QVector<TEstoqueAnaliseHandle::TProduto> TEstoqueAnaliseHandle::Produtos() const
{
    QVector<TProduto> filtrados;
    for (const TProduto& p : m_produtos)
        if (PassaFiltro(p))
            filtrados << p;
    // Ordered by group, then product; AcumulaGrupos walks this order, so groups are created in
    // ascending group key.
    std::stable_sort(filtrados.begin(), filtrados.end(), [](const TProduto& a, const TProduto& b) {
        if (a.fk_grupoProd != b.fk_grupoProd)
            return a.fk_grupoProd < b.fk_grupoProd;
        return a.fk_produto < b.fk_produto;
    });
    return filtrados;
}

void TEstoqueAnaliseHandle::AcumulaGrupos()
{
    const QString texto = QStringLiteral("Acumulando Grupos");
    QHash<int, int> indice;
    // Groups are built only from the filtered products, so group totals match the product rows
    // that are listed.
    const QVector<TProduto> produtos = Produtos();
    for (int i = 0; i < produtos.size(); ++i) {
        const TProduto& p = produtos[i];
        auto it = indice.find(p.fk_grupoProd);
        if (it == indice.end()) {
            TGrupo g;
            g.fk_grupoProd = p.fk_grupoProd;
            g.QtdSaldoAnt = g.VlrAnterior = g.VlrEntrada = g.VlrSaida = AnaliseZero();
            g.VlrFinalCalc = g.VlrFinal = g.QtdFinal = g.VlrDifFinal = AnaliseZero();
            // The hash maps a group key to its index in m_grupos; a new group is appended and its
            // index recorded.
            it = indice.insert(p.fk_grupoProd, int(m_grupos.size()));
            m_grupos << g;
        }
        TGrupo& g = m_grupos[it.value()];
        g.QtdSaldoAnt += p.QtdSaldoAnt;
        g.VlrAnterior += p.VlrAnterior;
        g.VlrEntrada += p.VlrEntrada;
        g.VlrSaida += p.VlrSaida;
        g.VlrFinalCalc += p.VlrFinalCalc;
        g.VlrFinal += p.VlrFinal;
        g.QtdFinal += p.QtdFinal;
        // Sums absolute differences, so the group figure is the total of its products' deviations,
        // not the deviation of the group totals.
        g.VlrDifFinal += p.VlrDifFinal;
        Passo(texto, i + 1, int(produtos.size()));
    }
}

QVector<TEstoqueAnaliseHandle::TGrupo> TEstoqueAnaliseHandle::Grupos() const
{
    QVector<TGrupo> visiveis;
    for (const TGrupo& g : m_grupos)
        if (g.VlrAnterior + g.VlrEntrada + g.VlrSaida + g.VlrFinal != AnaliseZero())
            visiveis << g;
    return visiveis;
}

QVector<TEstoqueAnaliseHandle::TMovimento> TEstoqueAnaliseHandle::MovimentosDoProduto(const QString& produto) const
{
    QVector<TMovimento> deste;
    // A linear scan that keeps the stored order, so a product's rows come back by date and ledger
    // key.
    for (const TMovimento& m : m_movimentos)
        if (m.fk_produto == produto)
            deste << m;
    return deste;
}

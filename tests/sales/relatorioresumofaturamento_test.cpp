// The billing summary's statements and its synthetic listing: each item's
// share of every instalment in the period, the filters, and the roll-up of
// the totals through the product hierarchy.
#include "resumofaturamento_fixture.h"

#include "relatorioresumofaturamentodao.h"
#include "relatorioresumofaturamentohtmlhandle.h"

#include "kxclientdataset.h"
#include "kxfield.h"

#include <QRegularExpression>

namespace relatorioresumofaturamento_test {

using resumofaturamento_fixture::ResumoFaturamentoTest;
using crecconsultas_fixture::D;

const QDate kJan1(2026, 1, 1);
const QDate kJan31(2026, 1, 31);

// HIERARQUIA | TOTAL | NEGRITO of every row of the listing, in order.
QStringList Linhas(TRelatorioResumoFaturamentoHTMLHandle& html)
{
    QStringList linhas;
    TKxClientDataSet* dados = html.Dados();
    for (dados->First(); !dados->Eof(); dados->Next())
        linhas << dados->FieldByName(QStringLiteral("HIERARQUIA"))->AsString() + QLatin1Char('|') +
                      dados->FieldByName(QStringLiteral("TOTAL"))->AsBCD().Rescaled(2).ToString() +
                      QLatin1Char('|') + dados->FieldByName(QStringLiteral("NEGRITO"))->AsString();
    return linhas;
}

QString Sintetico(int filtro, const QDate& de, const QDate& ate, QStringList* linhas = nullptr)
{
    TRelatorioResumoFaturamentoHTMLHandle html;
    html.Filtro = filtro;
    html.PorVencimento = true;
    html.DataInicial = de;
    html.DataFinal = ate;
    const QString pagina = html.MontaRelatorio();
    if (linhas)
        *linhas = Linhas(html);
    return pagina;
}

class ResumoSinteticoTest : public ResumoFaturamentoTest {
protected:
    void SetUp() override
    {
        ResumoFaturamentoTest::SetUp();
        Hierarquia(1, "1.1.1", "FOLHA");
        Hierarquia(2, "1", "RAIZ");
        Hierarquia(3, "1.1", "MEIO");
        Hierarquia(4, "2", "OUTRA");
    }
};

TEST_F(ResumoSinteticoTest, EachInstalmentTakesItsShareOfEveryItem)
{
    Produto("PA", "ARRUELA", 701, 1);
    Produto("PB", "BUCHA", 702, 1);
    Nota(100, "1000.00");
    Item(1000, 100, "PA", "2", "250.00");
    Item(1001, 100, "PB", "1", "500.00");
    Parcela({.chave = 1, .nota = 100, .valor = "500.00", .vencimento = QDate(2026, 1, 20)});
    Parcela({.chave = 2, .nota = 100, .valor = "500.00", .vencimento = QDate(2026, 2, 20)});
    for (const QDate& mes : {kJan1, QDate(2026, 2, 1)}) {
        QStringList linhas;
        Sintetico(TRelatorioResumoFaturamentoDAO::fiTodos, mes, mes.addMonths(1).addDays(-1), &linhas);
        EXPECT_TRUE(linhas.contains(QStringLiteral("1.1.1 PA|250.00|0"))) << linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(linhas.contains(QStringLiteral("1.1.1 PB|250.00|0"))) << linhas.join(QLatin1Char('\n')).toStdString();
    }
    // The printout's measure: the unit value times the share.
    const TSqlComando itens = TRelatorioResumoFaturamentoDAO::SQLItensFaturados(
        TRelatorioResumoFaturamentoDAO::fiTodos, true, kJan1, kJan31);
    const auto rows = Linhas(itens.Sql, itens.Params);
    ASSERT_EQ(rows.size(), 2);
    for (const auto& row : rows) {
        const TKxDecimal esperado = row[3].toString().trimmed() == QLatin1String("PA") ? D("125.00") : D("250.00");
        EXPECT_EQ(row[5].value<TKxDecimal>(), esperado);
    }
}

TEST_F(ResumoSinteticoTest, FiltersCancelledNotesAndOtherCompanies)
{
    Produto("PN", "NORMAL", 701, 1);
    Produto("PC", "CONTRATO", 701, 1);
    Produto("PX", "CANCELADA", 701, 1);
    Produto("PE", "OUTRA EMPRESA", 701, 1);
    Nota(1, "100.00");
    Item(10, 1, "PN", "1", "100.00");
    Parcela({.chave = 1, .nota = 1, .valor = "100.00", .vencimento = QDate(2026, 1, 5)});
    Nota(2, "100.00");
    Item(20, 2, "PC", "1", "100.00");
    Parcela({.chave = 2, .nota = 2, .valor = "100.00", .vencimento = QDate(2026, 1, 5),
             .descricao = "MENSALIDADE REF.CONTRATO(S) 12"});
    Nota(3, "100.00", 4);
    Item(30, 3, "PX", "1", "100.00");
    Parcela({.chave = 3, .nota = 3, .valor = "100.00", .vencimento = QDate(2026, 1, 5)});
    Nota(4, "100.00");
    Item(40, 4, "PE", "1", "100.00");
    Parcela({.chave = 4, .nota = 4, .valor = "100.00", .vencimento = QDate(2026, 1, 5), .empresa = 2});
    Nota(5, "0");
    Item(50, 5, "PN", "1", "100.00");
    Parcela({.chave = 5, .nota = 5, .valor = "100.00", .vencimento = QDate(2026, 1, 5)});

    struct TCaso {
        int filtro;
        QStringList produtos;
    };
    const TCaso casos[] = {
        {TRelatorioResumoFaturamentoDAO::fiContratos, {"PC"}},
        {TRelatorioResumoFaturamentoDAO::fiPedidosNotas, {"PN"}},
        {TRelatorioResumoFaturamentoDAO::fiTodos, {"PC", "PN"}},
    };
    for (const TCaso& caso : casos) {
        for (bool porVencimento : {true, false}) {
            const TSqlComando sql =
                TRelatorioResumoFaturamentoDAO::SQLResumoHierarquia(caso.filtro, porVencimento, kJan1, kJan31);
            QStringList produtos;
            for (const auto& row : Linhas(sql.Sql, sql.Params)) {
                produtos << row[1].toString().trimmed();
                // A note without total shares nothing: no division by zero.
                if (produtos.constLast() == QLatin1String("PN")) {
                    EXPECT_EQ(row[3].value<TKxDecimal>(), D("100.00"));
                }
            }
            produtos.sort();
            EXPECT_EQ(produtos, caso.produtos) << "filtro " << caso.filtro;
            const TSqlComando itens =
                TRelatorioResumoFaturamentoDAO::SQLItensFaturados(caso.filtro, porVencimento, kJan1, kJan31);
            QStringList itensProdutos;
            for (const auto& row : Linhas(itens.Sql, itens.Params))
                itensProdutos << row[3].toString().trimmed();
            itensProdutos.removeDuplicates();
            itensProdutos.sort();
            EXPECT_EQ(itensProdutos, caso.produtos) << "filtro " << caso.filtro;
        }
    }
}

TEST_F(ResumoSinteticoTest, HierarchyTotalsRollUpWhateverTheReadOrder)
{
    Produto("PA", "FOLHA A", 701, 1);    // 1.1.1
    Produto("PB", "MEIO B", 701, 3);     // 1.1
    Produto("PC", "RAIZ C", 701, 2);     // 1
    Produto("PD", "SEM NIVEL", 701);     // none
    Nota(1, "167.00");
    Item(10, 1, "PA", "1", "100.00");
    Item(11, 1, "PB", "1", "50.00");
    Item(12, 1, "PC", "1", "10.00");
    Item(13, 1, "PD", "1", "7.00");
    Parcela({.chave = 1, .nota = 1, .valor = "167.00", .vencimento = QDate(2026, 1, 5)});
    QStringList linhas;
    const QString pagina = Sintetico(TRelatorioResumoFaturamentoDAO::fiTodos, kJan1, kJan31, &linhas);
    EXPECT_EQ(linhas, (QStringList{"|7.00|0", "1|160.00|1", "1 PC|10.00|0", "1.1|150.00|1", "1.1 PB|50.00|0",
                                   "1.1.1|100.00|1", "1.1.1 PA|100.00|0", "2|0.00|1"}));
    EXPECT_TRUE(pagina.contains(QString::fromUtf8("RESUMO FATURAMENTO - SINTÉTICO")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("RESUMO DO FATURAMENTO POR VENCIMENTO DE.:01/01/2026 A 31/01/2026")));
    EXPECT_TRUE(pagina.contains(QString::fromUtf8("DESCRIÇÃO")));
    // Levels in bold, products plain; the flag column itself is not shown.
    static const QRegularExpression negrito(QStringLiteral("FONT-WEIGHT:BOLD;[^>]*>([^<]*)</td>"));
    QStringList emNegrito;
    for (auto it = negrito.globalMatch(pagina); it.hasNext();)
        emNegrito << it.next().captured(1);
    EXPECT_TRUE(emNegrito.contains(QStringLiteral("RAIZ")));
    EXPECT_TRUE(emNegrito.contains(QStringLiteral("160,00")));
    EXPECT_FALSE(emNegrito.contains(QStringLiteral("FOLHA A")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("NEGRITO")));
}

}  // namespace relatorioresumofaturamento_test

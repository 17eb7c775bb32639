/*
 * Builds the rows of the synthetic billing summary and renders them as an HTML report.
 * CarregaDados reads each product's total and sums the coded ones per level code. It then adds
 * each level into its parent, deepest first, sorts products and levels into one list and copies
 * that list into m_dados. MontaRelatorio calls CarregaDados, adds the header lines and builds the
 * page from m_dados. FormatCell bolds level rows through the hidden NEGRITO field.
 */
#include "relatorioresumofaturamentohtmlhandle.h"

#include "relatorioresumofaturamentodao.h"

#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxdatautils.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxvalues.h"
#include "runtimesession.h"

#include <QHash>
#include <QVector>

#include <algorithm>

namespace relatorioresumofaturamentohtml {

// One output row, for either a product or a level; chave is also its sort key.
struct TLinha {
    bool semCodigo = false;  // a product without hierarchy: listed first
    QString chave;           // the code, or the code, a blank and the product
    QString descricao;
    bool negrito = false;
    TKxDecimal total;
};

// The level a code belongs to: its text before the last ".".
QString Pai(const QString& codigo)
{
    // Example: "1.02.003" gives "1.02", and "1", having no dot, gives an empty string, which marks
    // a top level.
    const int ponto = codigo.lastIndexOf(QLatin1Char('.'));
    return ponto < 0 ? QString() : codigo.left(ponto);
}

void Campo(TKxClientDataSet* ds, const char* nome, TFieldType tipo, int tamanho, int precisao = 0)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    def.Precision = precisao;
    ds->FieldDefs().append(def);
}

}  // namespace relatorioresumofaturamentohtml

TRelatorioResumoFaturamentoHTMLHandle::TRelatorioResumoFaturamentoHTMLHandle() = default;

TRelatorioResumoFaturamentoHTMLHandle::~TRelatorioResumoFaturamentoHTMLHandle() = default;

void TRelatorioResumoFaturamentoHTMLHandle::CarregaDados()
{
    QVector<relatorioresumofaturamentohtml::TLinha> linhas;
    QHash<QString, TKxDecimal> somaDireta;
    {
        std::unique_ptr<TKxDataSet> produtos =
            TRelatorioResumoFaturamentoDAO::SQLResumoHierarquia(Filtro, PorVencimento, DataInicial, DataFinal)
                .CriaQuery();
        produtos->Open();
        TKxField* hierarquia = produtos->FieldByName(QStringLiteral("HIERARQUIA"));
        TKxField* produto = produtos->FieldByName(QStringLiteral("PK_PRODUTO"));
        TKxField* descricao = produtos->FieldByName(QStringLiteral("DESCRICAO"));
        TKxField* total = produtos->FieldByName(QStringLiteral("TOTAL"));
        for (produtos->First(); !produtos->Eof(); produtos->Next()) {
            relatorioresumofaturamentohtml::TLinha linha;
            const QString codigo = hierarquia->AsString().trimmed();
            // A blank code counts as no code, so the product goes into the first group and feeds
            // no level.
            linha.semCodigo = hierarquia->IsNull() || codigo.isEmpty();
            // The blank makes a product sort right after its level and before its sublevels. For
            // example, "1.02 15" follows "1.02" and comes before "1.02.003", because a blank
            // orders before a dot.
            linha.chave = linha.semCodigo ? produto->AsString().trimmed()
                                          : codigo + QLatin1Char(' ') + produto->AsString().trimmed();
            linha.descricao = descricao->AsString().trimmed();
            // A null sum, as when every share is null, counts as zero.
            linha.total = total->IsNull() ? TKxDecimal() : total->AsBCD();
            // somaDireta holds only the products sitting directly on a code; sublevels are added
            // later.
            if (!linha.semCodigo)
                somaDireta[codigo] += linha.total;
            linhas << linha;
        }
    }

    // The levels are rolled up deepest first, so a level is complete before
    // it is added to the one above, whatever order the rows come in.
    QVector<relatorioresumofaturamentohtml::TLinha> niveis;
    {
        std::unique_ptr<TKxDataSet> hierarquias = OpenSQL(TRelatorioResumoFaturamentoDAO::SQLHierarquias());
        for (hierarquias->First(); !hierarquias->Eof(); hierarquias->Next()) {
            relatorioresumofaturamentohtml::TLinha nivel;
            nivel.chave = hierarquias->Fields(0)->AsString().trimmed();
            nivel.descricao = hierarquias->Fields(1)->AsString().trimmed();
            nivel.negrito = true;
            // A level with no products of its own starts at zero.
            nivel.total = somaDireta.value(nivel.chave);
            niveis << nivel;
        }
    }
    QHash<QString, int> indice;
    for (int i = 0; i < niveis.size(); ++i)
        indice.insert(niveis[i].chave, i);
    QVector<int> ordem(niveis.size());
    for (int i = 0; i < ordem.size(); ++i)
        ordem[i] = i;
    // Example: "1.02.003" (two dots) is handled before "1.02" (one dot), which is handled before
    // "1". With 50 under "1.02.003" and 100 directly on "1.02", "1.02" reaches 150 before it is
    // added into "1".
    std::stable_sort(ordem.begin(), ordem.end(), [&niveis](int a, int b) {
        return niveis[a].chave.count(QLatin1Char('.')) > niveis[b].chave.count(QLatin1Char('.'));
    });
    for (int i : ordem) {
        const QString pai = relatorioresumofaturamentohtml::Pai(niveis[i].chave);
        if (pai.isEmpty())
            continue;
        const auto p = indice.constFind(pai);
        // A parent code missing from PRODUTOHIERARQUIA receives nothing, so the roll-up stops
        // there.
        if (p != indice.constEnd() && *p != i)
            niveis[*p].total += niveis[i].total;
    }
    linhas += niveis;
    // Products without a code come first, then every row by chave. This places each level before
    // its products and its sublevels, and the stable sort keeps equal keys in reading order.
    std::stable_sort(linhas.begin(), linhas.end(), [](const relatorioresumofaturamentohtml::TLinha& a, const relatorioresumofaturamentohtml::TLinha& b) {
        if (a.semCodigo != b.semCodigo)
            return a.semCodigo;
        return a.chave < b.chave;
    });

    m_dados = std::make_unique<TKxClientDataSet>();
    relatorioresumofaturamentohtml::Campo(m_dados.get(), "HIERARQUIA", ftString, 80);
    relatorioresumofaturamentohtml::Campo(m_dados.get(), "DESCRICAO", ftString, 120);
    relatorioresumofaturamentohtml::Campo(m_dados.get(), "NEGRITO", ftInteger, 0);
    relatorioresumofaturamentohtml::Campo(m_dados.get(), "TOTAL", ftBCD, 4, 18);
    m_dados->CreateDataSet();
    m_dados->FieldByName(QStringLiteral("HIERARQUIA"))->DisplayLabel = QStringLiteral("HIERARQUIA");
    m_dados->FieldByName(QStringLiteral("DESCRICAO"))->DisplayLabel = QString::fromUtf8("DESCRIÇÃO");
    // NEGRITO stays in the data for FormatCell but is not shown on the page.
    m_dados->FieldByName(QStringLiteral("NEGRITO"))->Visible = false;
    m_dados->FieldByName(QStringLiteral("TOTAL"))->DisplayLabel = QStringLiteral("TOTAL");
    m_dados->FieldByName(QStringLiteral("TOTAL"))->DisplayFormat = QStringLiteral(",0.00");
    for (const relatorioresumofaturamentohtml::TLinha& linha : linhas) {
        m_dados->Append();
        // Rows without a code show a blank HIERARQUIA; their chave, the product key, served only
        // for sorting.
        m_dados->FieldByName(QStringLiteral("HIERARQUIA"))->SetAsString(linha.semCodigo ? QString() : linha.chave);
        m_dados->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(linha.descricao);
        m_dados->FieldByName(QStringLiteral("NEGRITO"))->SetAsInteger(linha.negrito ? 1 : 0);
        // Every total is stored with four decimals.
        m_dados->FieldByName(QStringLiteral("TOTAL"))->SetAsBCD(linha.total.Rescaled(4));
        m_dados->Post();
    }
}

QString TRelatorioResumoFaturamentoHTMLHandle::MontaRelatorio()
{
    // m_dados is rebuilt here because BuildReport reads from it.
    CarregaDados();
    const QString formato = QStringLiteral("dd/MM/yyyy");
    // The company name is cut to 40 characters, and the title states which date the period applies
    // to.
    AddHeaderLine(QStringLiteral("EMPRESA: ") + RunTimeSession()->GetERPInfo()->NomeEmpresa.left(40));
    AddHeaderLine((PorVencimento ? QStringLiteral("RESUMO DO FATURAMENTO POR VENCIMENTO DE.:")
                                 : QStringLiteral("RESUMO DO FATURAMENTO POR DATA DE EMISSAO DE.:")) +
                  DataInicial.toString(formato) + QStringLiteral(" A ") + DataFinal.toString(formato));
    BuildReport(m_dados.get(), QString::fromUtf8("RESUMO FATURAMENTO - SINTÉTICO"));
    return Html();
}

void TRelatorioResumoFaturamentoHTMLHandle::FormatCell(THtmlCell& cell)
{
    // Reads NEGRITO on the current row of the data set being rendered, so every cell of a level
    // row is bold.
    if (GetDataSet() && GetDataSet()->FieldByName(QStringLiteral("NEGRITO"))->AsInteger() == 1)
        cell.Font.Bold = true;
}

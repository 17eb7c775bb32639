#include "relatorioresumofaturamentoprinthandle.h"

#include "relatorioresumofaturamentodao.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdatautils.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxwaitsink.h"
#include "runtimesession.h"

#include <QHash>

#include <algorithm>

namespace relatorioresumofaturamentoprint {

// Column where every row starts. Descriptions are cut to kColunaValor - kMargem - 1 = 59
// characters so they stop before the value column.
constexpr int kMargem = 4;
constexpr int kColunaValor = 64;
// A line that would reach this one goes to the next page.
constexpr int kUltimaLinha = 57;
// Values are shown with this mask's two decimals, though the sums keep four.
const QString kMascaraValor = QStringLiteral("##,###,###0.00");

// The rule runs from the margin to the grid's last column.
QString Regua()
{
    // 120 - 4 = 116 underscores.
    return QString(120 - kMargem, QLatin1Char('_'));
}

QString Valor(const TKxDecimal& valor)
{
    // Goes through a double before the mask is applied.
    return FormatByMask(kMascaraValor, valor.ToDouble());
}

}  // namespace relatorioresumofaturamentoprint

TRelatorioResumoFaturamentoPrintHandle::TRelatorioResumoFaturamentoPrintHandle() = default;

TRelatorioResumoFaturamentoPrintHandle::~TRelatorioResumoFaturamentoPrintHandle() = default;

void TRelatorioResumoFaturamentoPrintHandle::Totaliza()
{
    // Cleared first, so a second run does not add onto the previous one.
    m_produtos.clear();
    struct TCadastro {
        QString descricao;
        int grupo = 0;
    };
    // Keyed by PK_PRODUTO as text. An item whose product is not in this map is dropped below.
    QHash<QString, TCadastro> cadastro;
    {
        // The block ends the product data set's life before the items are read.
        std::unique_ptr<TKxDataSet> produtos = OpenSQL(TRelatorioResumoFaturamentoDAO::SQLProdutos());
        TKxField* chave = produtos->FieldByName(QStringLiteral("PK_PRODUTO"));
        TKxField* descricao = produtos->FieldByName(QStringLiteral("DESCRICAO"));
        TKxField* grupo = produtos->FieldByName(QStringLiteral("FK_GRUPOPROD"));
        for (produtos->First(); !produtos->Eof(); produtos->Next())
            cadastro.insert(chave->AsString(), {descricao->AsString(), grupo->AsInteger()});
    }
    std::unique_ptr<TKxDataSet> itens =
        TRelatorioResumoFaturamentoDAO::SQLItensFaturados(Filtro, PorVencimento, DataInicial, DataFinal).CriaQuery();
    itens->Open();
    // The walk follows the item key. That order decides the first-seen order of the products,
    // which the stable sorts keep among equal keys.
    itens->SetIndexFieldNames(QStringLiteral("PK_ITEMPEDIDONOTA"));
    TKxField* produto = itens->FieldByName(QStringLiteral("FK_PRODUTO"));
    TKxField* total = itens->FieldByName(QStringLiteral("TOTAL"));
    TKxField* quantidade = itens->FieldByName(QStringLiteral("QUANTIDADE"));
    // The guard takes the record count as its maximum, and KxWaitStep advances it once per item.
    TKxWaitGuard espera(QStringLiteral("Aguarde totalizando produtos ") + QString::number(itens->RecordCount()),
                        itens->RecordCount());
    // Product key to its index in m_produtos, so each product gets a single entry.
    QHash<QString, int> posicao;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        KxWaitStep();
        const QString chave = produto->AsString();
        const auto achado = cadastro.constFind(chave);
        if (achado == cadastro.constEnd())
            continue;
        auto p = posicao.constFind(chave);
        if (p == posicao.constEnd()) {
            // A new product enters at zero with scale 4 before anything is added. A product whose
            // items all have a null total still prints, with 0,00.
            p = posicao.insert(chave, m_produtos.size());
            m_produtos.append({chave, achado->descricao, TKxDecimal(0, 4), achado->grupo});
        }
        // Only the total is tested for null. For example, a total of 2.5 and a quantity of 3 add
        // 7.5000.
        if (!total->IsNull())
            m_produtos[*p].valor += (total->AsBCD() * quantidade->AsBCD()).Rescaled(4);
    }
    // PrintReport's group break relies on this order, which brings each group's rows together;
    // within a group, products stay in first-seen order.
    if (SeparaPorGrupo)
        std::stable_sort(m_produtos.begin(), m_produtos.end(),
                         [](const TProdutoResumo& a, const TProdutoResumo& b) { return a.fk_grupoProd < b.fk_grupoProd; });
    else
        std::stable_sort(m_produtos.begin(), m_produtos.end(),
                         [](const TProdutoResumo& a, const TProdutoResumo& b) { return a.descricao < b.descricao; });
}

void TRelatorioResumoFaturamentoPrintHandle::Cabecalho()
{
    // Counts from the zero that PrintReport sets, so Paginas gives the pages of the last run.
    ++m_pagina;
    PrintText(2, relatorioresumofaturamentoprint::kMargem, relatorioresumofaturamentoprint::Regua());
    PrintText(3, relatorioresumofaturamentoprint::kMargem, QStringLiteral("EMPRESA: ") + m_empresa.left(40));
    PrintText(3, 52, QStringLiteral("DATA: ") + m_hoje.toString(QStringLiteral("dd/MM/yyyy")));
    // Zero-padded to four digits: page 3 prints as "0003".
    PrintText(3, 106, QStringLiteral("Folha.: ") + QStringLiteral("%1").arg(m_pagina, 4, 10, QLatin1Char('0')));
    const QString formato = QStringLiteral("dd/MM/yyyy");
    PrintText(5, relatorioresumofaturamentoprint::kMargem,
              (PorVencimento ? QStringLiteral("RESUMO DO FATURAMENTO POR VENCIMENTO DE.:")
                             : QStringLiteral("RESUMO DO FATURAMENTO POR DATA DE EMISSAO DE.:")) +
                  DataInicial.toString(formato) + QStringLiteral(" A ") + DataFinal.toString(formato));
    PrintText(6, relatorioresumofaturamentoprint::kMargem, relatorioresumofaturamentoprint::Regua());
    PrintText(7, relatorioresumofaturamentoprint::kMargem, QStringLiteral("DESCRICAO"));
    PrintText(7, relatorioresumofaturamentoprint::kColunaValor, QStringLiteral("VALOR"));
    PrintText(7, relatorioresumofaturamentoprint::kMargem, relatorioresumofaturamentoprint::Regua());
    m_linha = 7;
}

void TRelatorioResumoFaturamentoPrintHandle::Total(const TKxDecimal& total)
{
    // Leaves two blank lines between the last row and the total.
    m_linha += 3;
    PrintText(m_linha, relatorioresumofaturamentoprint::kMargem, QStringLiteral("Total..:"));
    PrintText(m_linha, relatorioresumofaturamentoprint::kColunaValor, relatorioresumofaturamentoprint::Valor(total), 10, alDireita);
}

void TRelatorioResumoFaturamentoPrintHandle::PrintReport()
{
    // Reset here so the page count covers this run only.
    m_pagina = 0;
    m_empresa = RunTimeSession()->GetERPInfo()->NomeEmpresa;
    m_hoje = GetDefaultConnection()->DATE();
    Totaliza();
    TKxWaitGuard espera(QStringLiteral("Aguarde imprimindo resumo do faturamento ") +
                            QString::number(m_produtos.size()),
                        m_produtos.size());
    Cabecalho();
    TKxDecimal total;
    // Without grouping, every row's group is 1. With grouping, the start is the first product's
    // group, so the first row does not trigger a break.
    int grupo = m_produtos.isEmpty() || !SeparaPorGrupo ? 1 : m_produtos.first().fk_grupoProd;
    for (const TProdutoResumo& produto : m_produtos) {
        KxWaitStep();
        const int grupoLinha = SeparaPorGrupo ? produto.fk_grupoProd : 1;
        if (grupoLinha != grupo) {
            Total(total);
            total = TKxDecimal();
            grupo = grupoLinha;
            NewPage();
            Cabecalho();
        } else if (m_linha + 1 >= relatorioresumofaturamentoprint::kUltimaLinha) {
            NewPage();
            Cabecalho();
        }
        ++m_linha;
        PrintText(m_linha, relatorioresumofaturamentoprint::kMargem, produto.descricao.trimmed().left(relatorioresumofaturamentoprint::kColunaValor - relatorioresumofaturamentoprint::kMargem - 1));
        PrintText(m_linha, relatorioresumofaturamentoprint::kColunaValor, relatorioresumofaturamentoprint::Valor(produto.valor), 10, alDireita);
        total += produto.valor;
    }
    // Closes the last group, or the whole report. An empty list still prints a header and a zero
    // total.
    Total(total);
}

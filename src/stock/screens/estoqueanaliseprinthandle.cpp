/*
 * Prints the CARDEX report page by page on TKxPrint's character grid, from the products and
 * movements the analysis handle supplies. PrintReport resets the page, the totals and the emission
 * time and prints the first header. Mode 2 then runs the analytic pass over Produtos; any other
 * mode runs the synthetic pass. Both passes keep the last used row in m_linha and start a new page
 * once it passes five rows before the page end, through NewPage and ImprimeCabecalho. The
 * synthetic pass adds eight amounts into a group total and a grand total; the analytic pass adds
 * each product's closing total cost.
 */
#include "estoqueanaliseprinthandle.h"

#include "kxconnection.h"
#include "kxrounding.h"

namespace estoqueanaliseprint {

// Every amount gets two decimals from this mask and is right-aligned in 13 columns. For example,
// the first amount at column 27 ends where the next one starts, at 27 + 13 = 40.
const QString kMascaraCardex = QStringLiteral("##,###,##0.00");
constexpr int kLarguraCardex = 13;
// Where the eight amounts of a synthetic line (and of its totals) start.
constexpr int kColunasCardex[8] = {27, 40, 50, 63, 74, 90, 100, 114};

// The zero that every total and the minimum difference start from.
TKxDecimal ZeroCardex() { return TKxDecimal(0, 4); }

}  // namespace estoqueanaliseprint

using namespace estoqueanaliseprint;

void TEstoqueAnalisePrintHandle::TTotais::Zera()
{
    for (TKxDecimal& v : Valores)
        v = ZeroCardex();
}

// Adds the amounts in the same order as kColunasCardex, so Valores[i] prints in column i: opening,
// entries, exits and closing, each as a quantity followed by a value.
void TEstoqueAnalisePrintHandle::TTotais::Soma(const TEstoqueAnaliseHandle::TProduto& p)
{
    const TKxDecimal* parcelas[8] = {&p.QtdSaldoAnt, &p.VlrAnterior, &p.QtdEntrada, &p.VlrEntrada,
                                     &p.QtdSaida,    &p.VlrSaida,    &p.QtdFinal,   &p.VlrFinal};
    for (int i = 0; i < 8; ++i)
        Valores[i] += *parcelas[i];
}

// Starts with zeroed totals so the fields can be set before printing; PrintReport zeroes them
// again on every run.
TEstoqueAnalisePrintHandle::TEstoqueAnalisePrintHandle()
{
    SetOrientation(1);
    DiferencaMinima = ZeroCardex();
    m_totalGrupo.Zera();
    m_totalGeral.Zera();
    m_totalAnalitico = ZeroCardex();
}

TEstoqueAnalisePrintHandle::~TEstoqueAnalisePrintHandle() = default;

// The amount is formatted through its double value.
void TEstoqueAnalisePrintHandle::ImprimeValor(int linha, int coluna, const TKxDecimal& valor)
{
    PrintText(linha, coluna, FormatByMask(kMascaraCardex, valor.ToDouble()), kLarguraCardex, alDireita);
}

void TEstoqueAnalisePrintHandle::PrintReport()
{
    m_folha = 0;
    m_totalGrupo.Zera();
    m_totalGeral.Zera();
    m_totalAnalitico = ZeroCardex();
    // Uses the server clock of the default connection when there is one, otherwise the local
    // clock. It is fixed once, so every page header shows the same emission time.
    m_emissao = GetDefaultConnection() ? GetDefaultConnection()->DATETIME() : QDateTime::currentDateTime();
    ImprimeCabecalho();
    // Without an analysis, only the first header is printed.
    if (!Analise)
        return;
    if (Modo == 2) {
        for (int i = 0; i < Produtos.size(); ++i) {
            // Each product after the first starts on a page of its own.
            if (i > 0)
                m_linha = LinesPerPage();
            ImprimeAnalitico(Produtos[i]);
        }
        // One grand total follows the last product.
        ImprimeTotais();
        return;
    }
    ImprimeSintetico();
}

void TEstoqueAnalisePrintHandle::ImprimeCabecalho()
{
    // Every header adds a page and zeroes the group totals. The group totals printed later
    // therefore cover only the rows since the last header.
    ++m_folha;
    m_totalGrupo.Zera();
    PrintText(3, 3, QStringLiteral("Empresa:"));
    PrintTextBold(3, 12, NomeEmpresa);
    PrintText(3, 90, QStringLiteral("Emissão : ") + m_emissao.date().toString(QStringLiteral("dd/MM/yyyy")));
    PrintText(3, 110, QStringLiteral("Hora:") + m_emissao.time().toString(QStringLiteral("hh:mm")));
    // The page number is padded to four digits, for example 7 becomes "0007".
    PrintText(3, 120, QStringLiteral("Folha.:") + QStringLiteral("%1").arg(m_folha, 4, 10, QLatin1Char('0')));
    PrintTextBold(4, 50, Modo == 1 ? QStringLiteral("CARDEX   -   MOVIMENTO DE ESTOQUE SINTÉTICO")
                                   : QStringLiteral("CARDEX  -  MOVIMENTO DE ESTOQUE ANALÍTICO"));
    if (!MostrarTodos)
        PrintText(4, 3, QStringLiteral("[Somente registros com diferença]"));
    // The cut-off line appears only when DiferencaMinima is above zero.
    if (ZeroCardex() < DiferencaMinima)
        PrintText(5, 3, QStringLiteral("[Corte diferença > ") + FormatByMask(kMascaraCardex, DiferencaMinima.ToDouble())
                            + QLatin1Char(']'));
    if (Modo == 1) {
        PrintTextBold(6, 35, QStringLiteral("** SALDO  INICIAL **"));
        PrintTextBold(6, 59, QStringLiteral("** ENTRADAS **"));
        PrintTextBold(6, 85, QStringLiteral("** SAIDAS **"));
        PrintTextBold(6, 109, QStringLiteral("** SALDO  FINAL **"));
        PrintTextBold(7, 3, QStringLiteral("Código"));
        PrintTextBold(7, 12, QStringLiteral("Descrição"));
        // Each pair gives the heading columns of one block's quantity and value.
        for (const auto& [quantidade, valor] : {std::pair{34, 47}, {56, 69}, {80, 96}, {106, 120}}) {
            PrintTextBold(7, quantidade, QStringLiteral("Quantidade"));
            PrintTextBold(7, valor, QStringLiteral("Valor"));
        }
        // m_linha holds the last used row, and writers print below it, so body rows start at 9.
        m_linha = 8;
        return;
    }
    PrintTextBold(6, 3, QStringLiteral("Data"));
    PrintTextBold(6, 15, QStringLiteral("Tipo Movto."));
    PrintTextBold(6, 29, QStringLiteral("Documento"));
    PrintTextBold(6, 70, QStringLiteral("Quantidade "));
    PrintTextBold(6, 85, QStringLiteral("Unitário"));
    PrintTextBold(6, 98, QStringLiteral("Vlr. Total"));
    PrintTextBold(6, 108, QStringLiteral("Saldo Estoque"));
    PrintTextBold(6, 121, QStringLiteral("Custo Médio"));
    PrintTextBold(6, 134, QStringLiteral("Custo Médio Total"));
    m_linha = 7;
}

void TEstoqueAnalisePrintHandle::ImprimeTotais()
{
    // Prints relative to the last used row and moves m_linha past what it wrote. For example, with
    // m_linha 50 the synthetic group total goes on 53, the grand total on 55, and m_linha becomes
    // 57.
    const int l = m_linha;
    if (Modo == 2) {
        PrintTextBold(l + 2, 115, QStringLiteral("Total Geral : "));
        ImprimeValor(l + 2, 132, m_totalAnalitico);
        m_linha = l + 4;
        return;
    }
    PrintTextBold(l + 3, 3, QStringLiteral("Total do Grupo :"));
    PrintTextBold(l + 5, 3, QStringLiteral("Total Geral :"));
    for (int i = 0; i < 8; ++i) {
        ImprimeValor(l + 3, kColunasCardex[i], m_totalGrupo.Valores[i]);
        ImprimeValor(l + 5, kColunasCardex[i], m_totalGeral.Valores[i]);
    }
    m_linha = l + 7;
}

void TEstoqueAnalisePrintHandle::ImprimeLinhaGrupo(const TEstoqueAnaliseHandle::TProduto& p)
{
    PrintTextBold(m_linha + 1, 3, QStringLiteral("Grupo : "));
    PrintText(m_linha + 1, 12, QString::number(p.fk_grupoProd));
    PrintText(m_linha + 1, 22, p.grupoDescr);
    // The group heading takes the next row, plus one blank row.
    m_linha += 2;
}

void TEstoqueAnalisePrintHandle::ImprimeSintetico()
{
    // The products arrive already in group order; a group change is detected only between
    // neighbours.
    const QVector<TEstoqueAnaliseHandle::TProduto> produtos = Analise->Produtos();
    if (produtos.isEmpty())
        return;
    // The first group heading goes under the first page's header.
    ImprimeLinhaGrupo(produtos.first());
    for (int i = 0; i < produtos.size(); ++i) {
        const TEstoqueAnaliseHandle::TProduto& p = produtos[i];
        // Breaks the page when fewer than five rows remain or the group changes. For example, with
        // 60 lines per page, m_linha 56 is above 55 and forces totals, a new page, a header and
        // the current product's group heading. Each break prints the grand total too, as a running
        // figure.
        if (m_linha > LinesPerPage() - 5 || (i > 0 && p.fk_grupoProd != produtos[i - 1].fk_grupoProd)) {
            ImprimeTotais();
            NewPage();
            ImprimeCabecalho();
            ImprimeLinhaGrupo(p);
        }
        ++m_linha;
        PrintText(m_linha, 3, p.fk_produto);
        // The description is cut to 18 characters.
        PrintText(m_linha, 12, p.prodDescr.left(18));
        const TKxDecimal* valores[8] = {&p.QtdSaldoAnt, &p.VlrAnterior, &p.QtdEntrada, &p.VlrEntrada,
                                        &p.QtdSaida,    &p.VlrSaida,    &p.QtdFinal,   &p.VlrFinal};
        for (int c = 0; c < 8; ++c)
            ImprimeValor(m_linha, kColunasCardex[c], *valores[c]);
        // Amounts are added after the row is printed, so totals printed at a break leave out the
        // product that caused it.
        m_totalGrupo.Soma(p);
        m_totalGeral.Soma(p);
    }
    ImprimeTotais();
}

void TEstoqueAnalisePrintHandle::ImprimeTituloProduto(const TEstoqueAnaliseHandle::TMovimento& m)
{
    PrintTextBold(m_linha + 1, 3, QStringLiteral("Produto : "));
    PrintText(m_linha + 1, 20, m.fk_produto + QStringLiteral("  -  ") + m.ProdDescr);
    m_linha += 2;
}

void TEstoqueAnalisePrintHandle::ImprimeAnalitico(const QString& produto)
{
    const QVector<TEstoqueAnaliseHandle::TMovimento> movimentos = Analise->MovimentosDoProduto(produto);
    if (movimentos.isEmpty())
        return;
    // The title is printed here only while there is room; otherwise the first movement's page
    // break prints it on the new page.
    if (m_linha <= LinesPerPage() - 5)
        ImprimeTituloProduto(movimentos.first());
    for (const TEstoqueAnaliseHandle::TMovimento& m : movimentos) {
        // The same threshold as the synthetic pass, checked before each movement row.
        if (m_linha > LinesPerPage() - 5) {
            NewPage();
            ImprimeCabecalho();
            ImprimeTituloProduto(m);
        }
        ++m_linha;
        PrintText(m_linha, 3, m.data.toString(QStringLiteral("dd/MM/yyyy")));
        // Any type other than "E" prints as an exit.
        PrintText(m_linha, 18, m.TipoMov == QLatin1String("E") ? QStringLiteral("Entrada") : QStringLiteral("Saida"));
        PrintText(m_linha, 28, m.descricao.left(40));
        ImprimeValor(m_linha, 70, m.qtdMov);
        ImprimeValor(m_linha, 80, m.vlrUnit);
        ImprimeValor(m_linha, 94, m.vlrTotal);
        ImprimeValor(m_linha, 106, m.qtdEstoque);
        ImprimeValor(m_linha, 116, m.custoMedio);
        ImprimeValor(m_linha, 132, m.custoMedioTotal);
    }
    // The product's closing total cost.
    m_totalAnalitico += movimentos.last().custoMedioTotal;
}

/*
 * Prints the product ranking held in the buffer's data set on the character grid. PrintReport
 * writes the header, then one Detalhe line per record, then Totais. Whenever a line passes five
 * rows short of the page end, it starts a new page with a fresh header. m_linha carries the
 * current row across the three methods: Cabecalho resets it to 7, Detalhe advances it before
 * printing, and Totais prints from it. Every column is shifted twelve further in past the margin.
 */
#include "curvaabcprodvendaprinthandle.h"

#include "curvaabcprodvendabufferhandle.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"

namespace curvaabcprodvenda {

// Every column of the page stands two columns in from the grid's edge.
constexpr int kMargemProduto = 2;
const QString kValorProduto = QStringLiteral("##,###,##0.00");

// 101 underscores and a space, drawn on the period's row and again on the last detail's row above
// the totals.
QString ReguaProduto()
{
    return QString(101, QLatin1Char('_')) + QLatin1Char(' ');
}

}  // namespace curvaabcprodvenda

using namespace curvaabcprodvenda;

TCurvaABCProdVendaPrintHandle::TCurvaABCProdVendaPrintHandle(TCurvaABCProdVendaBufferHandle* buffer)
    : m_buffer(buffer)
{
}

TCurvaABCProdVendaPrintHandle::~TCurvaABCProdVendaPrintHandle() = default;

void TCurvaABCProdVendaPrintHandle::PrintReport()
{
    Cabecalho();
    TKxDataSet* dados = m_buffer->DataSet();
    if (dados->Active()) {
        for (dados->First(); !dados->Eof(); dados->Next()) {
            Detalhe();
            // Checked after each line. With 66 rows a page, the break follows the line on row 62,
            // leaving room for the totals one row lower.
            if (LinesPerPage() - 5 < m_linha) {
                NewPage();
                Cabecalho();
            }
        }
    }
    Totais();
}

void TCurvaABCProdVendaPrintHandle::Cabecalho()
{
    m_linha = 3;
    PrintTextBold(m_linha, kMargemProduto + 45, QStringLiteral("CURVA ABC - PRODUTOS"));
    m_linha = 5;
    PrintTextBold(m_linha, kMargemProduto + 12,
                  QStringLiteral("Período: ") + m_buffer->DataInicial().toString(QStringLiteral("dd/MM/yyyy")) +
                      QStringLiteral("    até    ") + m_buffer->DataFinal().toString(QStringLiteral("dd/MM/yyyy")));
    PrintTextBold(m_linha, kMargemProduto + 12, ReguaProduto());
    m_linha = 6;
    PrintTextBold(m_linha, kMargemProduto + 12, QStringLiteral("Nº"));
    PrintTextBold(m_linha, kMargemProduto + 16, QStringLiteral("Código"));
    PrintTextBold(m_linha, kMargemProduto + 32, QStringLiteral("Descrição"));
    PrintTextBold(m_linha, kMargemProduto + 85, QStringLiteral("Quantidade"));
    PrintTextBold(m_linha, kMargemProduto + 104, QStringLiteral("Total"));
    // Detalhe advances before printing, so the first product lands on row 8.
    m_linha = 7;
}

void TCurvaABCProdVendaPrintHandle::Detalhe()
{
    ++m_linha;
    PrintText(m_linha, kMargemProduto + 12, QString::number(m_buffer->DataSet()->RecNo()));
    // Code and description are trimmed, then cut to 14 and 59 characters so they stay within their
    // columns.
    PrintText(m_linha, kMargemProduto + 16, m_buffer->Campo(QStringLiteral("Código"))->AsString().trimmed().left(14));
    PrintText(m_linha, kMargemProduto + 32, m_buffer->Campo(QStringLiteral("Descrição"))->AsString().trimmed().left(59));
    // Quantity and net total print their absolute values, right-aligned in 7 and 14 columns.
    PrintText(m_linha, kMargemProduto + 86,
              FormatByMask(kValorProduto, m_buffer->Campo(QStringLiteral("Quantidade"))->AsBCD().Abs().ToDouble()), 7,
              alDireita);
    PrintText(m_linha, kMargemProduto + 93,
              FormatByMask(kValorProduto, m_buffer->Campo(QStringLiteral("Total Liquido"))->AsBCD().Abs().ToDouble()), 14,
              alDireita);
}

// Walks the data set again from its first record, leaving it at the end. It sums the signed
// quantities and net totals, so negative lines reduce the sums even though each line prints
// without its sign.
void TCurvaABCProdVendaPrintHandle::Totais()
{
    TKxDecimal quantidade;
    TKxDecimal total;
    TKxDataSet* dados = m_buffer->DataSet();
    if (dados->Active()) {
        for (dados->First(); !dados->Eof(); dados->Next()) {
            quantidade += m_buffer->Campo(QStringLiteral("Quantidade"))->AsBCD();
            total += m_buffer->Campo(QStringLiteral("Total Liquido"))->AsBCD();
        }
    }
    // Ruler on the last detail's row, totals on the row below it.
    PrintTextBold(m_linha, kMargemProduto + 12, ReguaProduto());
    ++m_linha;
    PrintText(m_linha, kMargemProduto + 86, FormatByMask(kValorProduto, quantidade.Abs().ToDouble()), 7, alDireita);
    PrintText(m_linha, kMargemProduto + 93, FormatByMask(kValorProduto, total.Abs().ToDouble()), 14, alDireita);
}

/*
 * Prints the client ranking held in the buffer's data set on the character grid. PrintReport
 * writes the header, then one Detalhe line per record, then Total. Whenever a line passes five
 * rows short of the page end, it starts a new page with a fresh header. m_linha is the state the
 * three methods share: Cabecalho resets it to 7, Detalhe advances it before printing, and Total
 * writes its ruler and sum from it. When the data set is not active, only the header and a zero
 * total are printed.
 */
#include "curvaabcclienteprinthandle.h"

#include "curvaabcclientebufferhandle.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"

namespace curvaabccliente {

// Every column of the page stands two columns in from the grid's edge.
constexpr int kMargemCliente = 2;
const QString kValorCliente = QStringLiteral("##,###,##0.00");

// A ruler of 101 underscores, drawn on the period's row and again on the last detail's row above
// the grand total.
QString ReguaCliente()
{
    return QString(101, QLatin1Char('_'));
}

}  // namespace curvaabccliente

using namespace curvaabccliente;

TCurvaABCClientePrintHandle::TCurvaABCClientePrintHandle(TCurvaABCClienteBufferHandle* buffer, bool imprimeEndereco)
    : m_buffer(buffer)
    , m_imprimeEndereco(imprimeEndereco)
{
}

TCurvaABCClientePrintHandle::~TCurvaABCClientePrintHandle() = default;

void TCurvaABCClientePrintHandle::PrintReport()
{
    Cabecalho();
    TKxDataSet* dados = m_buffer->DataSet();
    if (dados->Active()) {
        for (dados->First(); !dados->Eof(); dados->Next()) {
            Detalhe();
            // Checked after each line. With 66 rows a page, the line printed on row 62 triggers
            // the break, so the sum Total writes one row lower never passes row 62. A last record
            // that triggers the break leaves a header with no lines before the total.
            if (LinesPerPage() - 5 < m_linha) {
                NewPage();
                Cabecalho();
            }
        }
    }
    Total();
}

void TCurvaABCClientePrintHandle::Cabecalho()
{
    m_linha = 3;
    PrintTextBold(m_linha, kMargemCliente + 50, QStringLiteral("CURVA ABC - CLIENTE"));
    m_linha = 5;
    PrintTextBold(m_linha, kMargemCliente + 1,
                  QStringLiteral("Período: ") + m_buffer->DataInicial().toString(QStringLiteral("dd/MM/yyyy")) +
                      QStringLiteral("    até    ") + m_buffer->DataFinal().toString(QStringLiteral("dd/MM/yyyy")));
    PrintTextBold(m_linha, kMargemCliente + 1, ReguaCliente());
    m_linha = 6;
    PrintTextBold(m_linha, kMargemCliente + 1, QStringLiteral("Nº"));
    PrintTextBold(m_linha, kMargemCliente + 5, QStringLiteral("Código"));
    PrintTextBold(m_linha, kMargemCliente + 12, QStringLiteral("Nome"));
    if (m_imprimeEndereco)
        PrintTextBold(m_linha, kMargemCliente + 44, QStringLiteral("Município - Estado"));
    PrintTextBold(m_linha, kMargemCliente + 87, QStringLiteral("Total"));
    PrintTextBold(m_linha, kMargemCliente + 94, QStringLiteral("Percentual (%)"));
    // Detalhe advances before printing, so the first client lands on row 8 and row 7 stays blank.
    m_linha = 7;
}

void TCurvaABCClientePrintHandle::Detalhe()
{
    ++m_linha;
    TKxDataSet* dados = m_buffer->DataSet();
    // The record's position in the data set is printed as the client's rank, so the ranking
    // follows the data set's own order.
    PrintText(m_linha, kMargemCliente + 1, QString::number(dados->RecNo()));
    PrintText(m_linha, kMargemCliente + 5, m_buffer->Campo(QStringLiteral("FK_CLIFOR"))->AsString());
    PrintText(m_linha, kMargemCliente + 12, m_buffer->Campo(QStringLiteral("NOME"))->AsString().left(30));
    if (m_imprimeEndereco)
        PrintText(m_linha, kMargemCliente + 44,
                  m_buffer->Campo(QStringLiteral("MUNICIPIO"))->AsString().trimmed().left(30) + QLatin1Char('-') +
                      m_buffer->Campo(QStringLiteral("ESTADO"))->AsString().trimmed());
    // Abs prints a negative total without its sign, right-aligned in the 13 columns starting at
    // column 79.
    PrintText(m_linha, kMargemCliente + 77,
              FormatByMask(kValorCliente, m_buffer->Campo(QStringLiteral("TOTALRECEBIDO"))->AsBCD().Abs().ToDouble()), 13,
              alDireita);
    PrintText(m_linha, kMargemCliente + 92,
              FormatByMask(QStringLiteral("##0.00"),
                           m_buffer->Campo(QStringLiteral("PERCENTUAL"))->AsBCD().Abs().ToDouble()),
              13, alDireita);
}

// Walks the data set again from its first record, leaving it at the end. It sums the signed totals
// and only then takes the absolute value: lines of 100 and -30 print as 100.00 and 30.00 but total
// 70.00.
void TCurvaABCClientePrintHandle::Total()
{
    TKxDecimal soma;
    TKxDataSet* dados = m_buffer->DataSet();
    if (dados->Active()) {
        TKxField* total = m_buffer->Campo(QStringLiteral("TOTALRECEBIDO"));
        for (dados->First(); !dados->Eof(); dados->Next())
            soma += total->AsBCD();
    }
    // The ruler goes on the last detail's row and the sum on the row below it.
    PrintTextBold(m_linha, kMargemCliente + 1, ReguaCliente());
    ++m_linha;
    PrintText(m_linha, kMargemCliente + 77, FormatByMask(kValorCliente, soma.Abs().ToDouble()), 13, alDireita);
}

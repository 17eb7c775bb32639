#include "curvaabcfornecedoresprinthandle.h"

#include "curvaabcfornecedoresbufferhandle.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"

namespace curvaabcfornecedores {

const QString kValor = QStringLiteral("##,###,##0.00");
const QString kData = QStringLiteral("dd/MM/yyyy");

// The rule under the period and above the grand total.
QString Regua()
{
    return QString(99, QLatin1Char('_'));
}

}  // namespace curvaabcfornecedores

namespace cabcf = curvaabcfornecedores;

TCurvaABCFornecedoresPrintHandle::TCurvaABCFornecedoresPrintHandle(TCurvaABCFornecedoresBufferHandle* buffer)
    : m_buffer(buffer)
{
}

TCurvaABCFornecedoresPrintHandle::~TCurvaABCFornecedoresPrintHandle() = default;

void TCurvaABCFornecedoresPrintHandle::PrintReport()
{
    Cabecalho();
    TKxDataSet* dados = m_buffer->DadosCurva();
    if (dados->Active()) {
        for (dados->First(); !dados->Eof(); dados->Next()) {
            Detalhe();
            if (m_linha > LinesPerPage() - 5) {
                NewPage();
                Cabecalho();
            }
        }
    }
    Total();
}

void TCurvaABCFornecedoresPrintHandle::Cabecalho()
{
    m_linha = 3;
    PrintTextBold(m_linha, 45, QStringLiteral("CURVA ABC - FORNECEDOR"));
    m_linha = 5;
    PrintTextBold(m_linha, 12,
                  QStringLiteral("Período: ") + m_buffer->DataInicial().toString(cabcf::kData) +
                      QStringLiteral("    até    ") + m_buffer->DataFinal().toString(cabcf::kData));
    PrintTextBold(m_linha, 12, cabcf::Regua() + QLatin1Char(' '));
    m_linha = 6;
    PrintTextBold(m_linha, 12, QStringLiteral("Nº"));
    PrintTextBold(m_linha, 20, QStringLiteral("Código"));
    PrintTextBold(m_linha, 30, QStringLiteral("Nome"));
    PrintTextBold(m_linha, 91, QStringLiteral("Total"));
    m_linha = 7;
}

void TCurvaABCFornecedoresPrintHandle::Detalhe()
{
    ++m_linha;
    PrintText(m_linha, 12, QString::number(m_buffer->DadosCurva()->RecNo()));
    PrintText(m_linha, 20, m_buffer->CampoCurva(QStringLiteral("FK_CLIFOR"))->AsString());
    // A long name stops short of the total instead of running over it.
    PrintText(m_linha, 30, m_buffer->CampoCurva(QStringLiteral("NOME"))->AsString().trimmed().left(48));
    PrintText(m_linha, 80,
              FormatByMask(cabcf::kValor, m_buffer->CampoCurva(QStringLiteral("TOTALPAGO"))->AsBCD().Abs().ToDouble()),
              13, alDireita);
}

void TCurvaABCFornecedoresPrintHandle::Total()
{
    TKxDecimal soma;
    TKxDataSet* dados = m_buffer->DadosCurva();
    if (dados->Active()) {
        TKxField* total = m_buffer->CampoCurva(QStringLiteral("TOTALPAGO"));
        for (dados->First(); !dados->Eof(); dados->Next())
            soma += total->AsBCD();
        dados->First();
    }
    ++m_linha;
    PrintText(m_linha, 12, cabcf::Regua());
    ++m_linha;
    PrintText(m_linha, 80, FormatByMask(cabcf::kValor, soma.Abs().ToDouble()), 13, alDireita);
}

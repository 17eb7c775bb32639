#include "relatorioroyaltieshandle.h"

#include "kxrounding.h"

namespace relatorioroyaltieshandle {

const QString kMascara = QStringLiteral("##,###,###0.00");
const QString kRegua = QString(180, QLatin1Char('_'));
constexpr int kColunasTotais[7] = {54, 67, 78, 88, 103, 113, 123};
constexpr int kColunasTracos[7] = {61, 74, 85, 95, 110, 120, 130};

QString Valor(const TKxDecimal& valor)
{
    return FormatByMask(kMascara, valor.ToDouble());
}

}  // namespace relatorioroyaltieshandle

TRelatorioRoyaltiesHandle::TRelatorioRoyaltiesHandle()
{
    SetOrientation(1);
}

TRelatorioRoyaltiesHandle::~TRelatorioRoyaltiesHandle() = default;

void TRelatorioRoyaltiesHandle::ImprimeCabecalho(const TRoyaltiesHandle::TRoyalty* linha)
{
    using namespace relatorioroyaltieshandle;
    ++m_pagina;
    PrintText(2, 4, kRegua);
    PrintText(3, 4, QStringLiteral("RELATÓRIO  DIREITOS AUTORAIS"));
    PrintText(3, 65, QStringLiteral("EMITIDO EM  ") + Hoje.toString(QStringLiteral("dd/MM/yyyy")));
    PrintText(3, 131, QStringLiteral("PAG ") + QStringLiteral("%1").arg(m_pagina, 4, 10, QLatin1Char('0')));
    PrintText(4, 4, QStringLiteral("EMPRESA: ") + NomeEmpresa.left(40));
    PrintText(4, 131, QStringLiteral("BRASIL"));
    PrintText(5, 4, kRegua);
    const struct {
        int coluna;
        const char* titulo;
    } titulos[] = {{4, "CODIGO"}, {20, "DESCRIÇÃO"}, {46, "QTDE"},     {54, "%ROY"},  {65, "VALOR"},      {78, "ICMS"},
                   {88, "COFINS"}, {100, "PIS"},      {111, "VLOR LIQ"}, {125, "US$"}, {131, "VL ROYALT"}};
    for (const auto& t : titulos)
        PrintText(6, t.coluna, QString::fromUtf8(t.titulo));
    PrintText(7, 4, kRegua);
    const QString licenciador =
        linha ? QString::number(linha->fk_clifor) + QLatin1Char('-') + linha->nome : QStringLiteral("-");
    PrintText(9, 4, licenciador);
    PrintText(10, 4, QString(licenciador.size(), QLatin1Char('_')));
    m_linha = 11;
}

void TRelatorioRoyaltiesHandle::ImprimeTotais()
{
    using namespace relatorioroyaltieshandle;
    ++m_linha;
    for (int coluna : kColunasTracos)
        PrintText(m_linha, coluna, QString(10, QLatin1Char('_')));
    ++m_linha;
    for (int i = 0; i < 7; ++i) {
        PrintText(m_linha, kColunasTotais[i], Valor(m_somas[i]), 15, alDireita);
        m_somas[i] = TKxDecimal(0, 4);
    }
}

bool TRelatorioRoyaltiesHandle::QuebraPagina(int linhas, bool mudouLicenciador, const TRoyaltiesHandle::TRoyalty* linha)
{
    if (m_linha + linhas < 57 && !mudouLicenciador)
        return false;
    if (mudouLicenciador)
        ImprimeTotais();
    NewPage();
    ImprimeCabecalho(linha);
    return true;
}

void TRelatorioRoyaltiesHandle::PrintReport()
{
    using namespace relatorioroyaltieshandle;
    TRoyaltiesHandle::ValidaDolar(Dolar);
    m_pagina = 0;
    for (TKxDecimal& soma : m_somas)
        soma = TKxDecimal(0, 4);
    const QVector<TRoyaltiesHandle::TRoyalty> linhas =
        TRoyaltiesHandle::CarregaRoyalties('R', DataInicio, DataFim, Empresa, Licenciador);
    qint64 atual = linhas.isEmpty() ? 0 : linhas.first().fk_clifor;
    ImprimeCabecalho(linhas.isEmpty() ? nullptr : &linhas.first());
    const TKxDecimal cem(100, 0);
    for (const TRoyaltiesHandle::TRoyalty& r : linhas) {
        const bool mudou = r.fk_clifor != atual;
        atual = r.fk_clifor;
        QuebraPagina(1, mudou, &r);
        ++m_linha;
        const TKxDecimal dolar = (r.totalliquido * r.percentual).Dividido(cem, 8).Dividido(Dolar, 4);
        PrintText(m_linha, 4, r.fk_produto);
        PrintText(m_linha, 20, r.descricao.left(30));
        PrintText(m_linha, 43, FormatByMask(QStringLiteral("#####0"), double(r.quantidade)), 6, alDireita);
        PrintText(m_linha, 49, FormatByMask(QStringLiteral("###0.00"), r.percentual.ToDouble()), 8, alDireita);
        const TKxDecimal valores[7] = {r.totalbruto, r.icms, r.cofins, r.pis, r.totalliquido, dolar, r.vlroyalties};
        for (int i = 0; i < 7; ++i) {
            PrintText(m_linha, kColunasTotais[i], Valor(valores[i]), 15, alDireita);
            m_somas[i] += valores[i].Rescaled(4);
        }
    }
    ImprimeTotais();
}

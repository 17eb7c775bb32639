#include "relatoriorecebimentofiscalimpressao.h"

#include "relatoriopadraocompras.h"

#include "kxdataset.h"
#include "ravereporthandle.h"
#include "relatorioprojeto.h"

#include <QVector>

namespace relatoriorecebimentofiscal {

const QString kVisao = QStringLiteral("dv");
const QString kMascara = QStringLiteral("###,##0.000");
constexpr double kLargura = 259.4;  // Letter landscape less 10 mm each side
constexpr Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kEsquerda = Qt::AlignLeft | Qt::AlignVCenter;

QFont Fonte(double pontos, bool negrito = false)
{
    QFont fonte(QStringLiteral("Verdana"));
    fonte.setPointSizeF(pontos);
    fonte.setBold(negrito);
    return fonte;
}

struct TColuna {
    const char* Titulo;
    const char* Campo;
    double Largura;
    bool Numero = false;
};

QVector<TColuna> Colunas(bool analitico)
{
    if (analitico)
        return {{"Nota", "NUMERO_NOTA", 16},
                {"Entrada", "DATA_ENTRADA", 16},
                {"Pedido", "NUMERO_PEDIDO", 16},
                {"Fornecedor", "FORNECEDOR", 34},
                {"Cód. Produto", "PK_PRODUTO", 20},
                {"Produto", "DESCRICAO_PRODUTO", 40},
                {"Qtd", "QUANTIDADE", 18, true},
                {"Valor Unitário", "VALOR_UNITARIO", 20, true},
                {"Valor Contábil Unit.", "VALOR_UNIT_CONTABIL", 20, true},
                {"ICMS", "VALOR_ICMS", 18, true},
                {"IPI", "VALOR_IPI", 18, true},
                {"Total Item", "VALOR_TOTAL_ITEM", 23, true}};
    return {{"Nota", "NUMERO_NOTA", 20},
            {"Entrada", "DATA_ENTRADA", 20},
            {"Documento", "DATA_DOCUMENTO", 20},
            {"Pedido", "NUMERO_PEDIDO", 20},
            {"Fornecedor", "FORNECEDOR", 70},
            {"Total ICMS", "ICMSTotal", 25, true},
            {"Total IPI", "IPITotal", 25, true},
            {"Frete", "Frete", 25, true},
            {"Total da Nota", "TOTAL_NOTA", 30, true}};
}

// The field that opens a group, and its caption.
QPair<QString, QString> Grupo(const QString& ordem)
{
    if (ordem == QLatin1String("fornecedor"))
        return {QStringLiteral("FORNECEDOR"), QStringLiteral("Fornecedor:")};
    if (ordem == QLatin1String("nota"))
        return {QStringLiteral("NUMERO_NOTA"), QStringLiteral("Nota Fiscal:")};
    if (ordem == QLatin1String("produto"))
        return {QStringLiteral("PK_PRODUTO"), QStringLiteral("Produto:")};
    return {QStringLiteral("DATA_ENTRADA"), QStringLiteral("Data de Entrada:")};
}

// The totals of a group and of the report: the colums summed, under their own.
void Totais(TRelatorioBanda* banda, bool analitico, TRelatorioSoma soma, const QString& rotulo)
{
    banda->Linha(QStringLiteral("linha"), QRectF(0, 0.5, kLargura, 0));
    banda->Texto(QStringLiteral("rotTotal"), QRectF(0, 1, 60, 4), rotulo, kEsquerda)->Fonte = Fonte(7, true);
    QStringList somados = analitico ? QStringList{QStringLiteral("QUANTIDADE"), QStringLiteral("VALOR_TOTAL_ITEM")}
                                    : QStringList{QStringLiteral("ICMSTotal"), QStringLiteral("IPITotal"),
                                                  QStringLiteral("Frete"), QStringLiteral("TOTAL_NOTA")};
    double x = 0;
    for (const TColuna& coluna : Colunas(analitico)) {
        const QString campo = QLatin1String(coluna.Campo);
        if (somados.contains(campo)) {
            TRelatorioControle* total =
                banda->Dado(QStringLiteral("tot") + campo, QRectF(x, 1, coluna.Largura - 1, 4), campo, kDireita);
            total->Soma = soma;
            total->Fonte = Fonte(7, true);
        }
        x += coluna.Largura;
    }
}

} // namespace relatoriorecebimentofiscal

namespace rrf = relatoriorecebimentofiscal;

TRelatorioRecebimentoFiscalImpressao::TRelatorioRecebimentoFiscalImpressao(bool analitico, const QString& ordem)
    : m_analitico(analitico), m_ordem(analitico || ordem != QLatin1String("produto") ? ordem : QStringLiteral("data"))
    , m_projeto(std::make_unique<TRelatorioProjeto>())
{
}

TRelatorioRecebimentoFiscalImpressao::~TRelatorioRecebimentoFiscalImpressao() = default;

QString TRelatorioRecebimentoFiscalImpressao::NomeRelatorio(const QString& ordem)
{
    QString sufixo = QStringLiteral("Por Data");
    if (ordem == QLatin1String("fornecedor"))
        sufixo = QStringLiteral("Por Fornecedor");
    else if (ordem == QLatin1String("nota"))
        sufixo = QStringLiteral("Por Nota");
    else if (ordem == QLatin1String("produto"))
        sufixo = QStringLiteral("Por Produto");
    return QStringLiteral(" Relatório de Notas de Entrada ") + sufixo;
}

QString TRelatorioRecebimentoFiscalImpressao::TextoDatasNotas(const QDate& dataInicial, const QDate& dataFinal,
                                                              const QString& notaInicial, const QString& notaFinal)
{
    const QString formato = QStringLiteral("dd/MM/yyyy");
    const QString datas = dataInicial.isNull() ? QString()
                                               : QStringLiteral("Data de ") + dataInicial.toString(formato) +
                                                     QStringLiteral(" até ") + dataFinal.toString(formato);
    const QString notas =
        notaInicial.isEmpty() ? QString() : QStringLiteral("Nota Fiscal de ") + notaInicial + QStringLiteral(" até ") + notaFinal;
    if (!datas.isEmpty() && !notas.isEmpty())
        return datas + QStringLiteral("     ") + notas;
    return datas + notas;
}

QString TRelatorioRecebimentoFiscalImpressao::TextoFornecedoresProdutos(const QString& fornecedorInicial,
                                                                        const QString& fornecedorFinal,
                                                                        const QString& produtoInicial,
                                                                        const QString& produtoFinal)
{
    const bool semFornecedor = fornecedorInicial.isEmpty() || fornecedorInicial == QLatin1String("0");
    const QString fornecedores = semFornecedor ? QString()
                                               : QStringLiteral("Fornecedores de ") + fornecedorInicial +
                                                     QStringLiteral(" até ") + fornecedorFinal;
    const QString produtos = produtoInicial.isEmpty()
                                 ? QString()
                                 : QStringLiteral("Produtos de ") + produtoInicial + QStringLiteral(" até ") + produtoFinal;
    if (!fornecedores.isEmpty() && !produtos.isEmpty())
        return fornecedores + QStringLiteral("     ") + produtos;
    return fornecedores + produtos;
}

bool TRelatorioRecebimentoFiscalImpressao::Conecta(TKxDataSet* dados)
{
    if (!dados || !dados->Active())
        return false;
    auto projeto = std::make_unique<TRelatorioProjeto>();
    projeto->Textos.TituloImpressao = QStringLiteral("Relatório de Notas de Entrada");
    TRelatorio* relatorio = projeto->AdicionaRelatorio(QStringLiteral("Report1"));
    relatorio->Titulo = projeto->Textos.TituloImpressao;
    relatorio->Visao().Nome = rrf::kVisao;
    TRelatorioPagina* pagina = relatorio->AdicionaPagina(QStringLiteral("Page1"));
    pagina->Papel = TRelatorioPapel::Carta;
    pagina->Orientacao = QPageLayout::Landscape;

    TRelatorioBanda* cab = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cab"), 0);
    const double topo = relatoriopadraocompras::CabecalhoPadrao(cab, rrf::kLargura);
    cab->Texto(QStringLiteral("NomeRelatorio"), QRectF(35, 0, rrf::kLargura - 160, 6), NomeRelatorio(m_ordem),
               Qt::AlignCenter)
        ->Fonte = rrf::Fonte(11, true);
    cab->Texto(QStringLiteral("comprodutosfinalizados"), QRectF(0, topo, rrf::kLargura, 4), QString())->Fonte =
        rrf::Fonte(8, true);
    cab->Texto(QStringLiteral("param2"), QRectF(0, topo + 4.5, rrf::kLargura, 4), QString())->Fonte = rrf::Fonte(7);
    cab->Texto(QStringLiteral("param3"), QRectF(0, topo + 8.5, rrf::kLargura, 4), QString())->Fonte = rrf::Fonte(7);
    cab->Linha(QStringLiteral("linhaCab"), QRectF(0, topo + 13, rrf::kLargura, 0));
    cab->Altura = topo + 14;
    relatoriopadraocompras::RodapePadrao(pagina, rrf::kLargura);

    const QVector<rrf::TColuna> colunas = rrf::Colunas(m_analitico);
    const auto [campoGrupo, rotulo] = rrf::Grupo(m_ordem);
    TRelatorioBanda* grupo =
        pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("GroupHeader"), 11, campoGrupo);
    grupo->RepeteNovaPagina = true;
    grupo->Texto(QStringLiteral("rotGrupo"), QRectF(0, 1, 30, 4), rotulo)->Fonte = rrf::Fonte(8, true);
    grupo->Dado(QStringLiteral("grupo"), QRectF(30, 1, 40, 4), campoGrupo)->Fonte = rrf::Fonte(8, true);
    if (campoGrupo == QLatin1String("PK_PRODUTO"))
        grupo->Dado(QStringLiteral("grupoNome"), QRectF(70, 1, 150, 4), QStringLiteral("DESCRICAO_PRODUTO"))->Fonte =
            rrf::Fonte(8, true);
    double x = 0;
    for (const rrf::TColuna& coluna : colunas) {
        grupo->Texto(QStringLiteral("tit") + QLatin1String(coluna.Campo), QRectF(x, 6, coluna.Largura - 1, 4),
                     QString::fromUtf8(coluna.Titulo), coluna.Numero ? rrf::kDireita : rrf::kEsquerda)
            ->Fonte = rrf::Fonte(6.5, true);
        x += coluna.Largura;
    }
    grupo->Linha(QStringLiteral("linhaGrupo"), QRectF(0, 10.5, rrf::kLargura, 0));

    TRelatorioBanda* detalhe = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Detail"), 4.5);
    x = 0;
    for (const rrf::TColuna& coluna : colunas) {
        detalhe->Dado(QLatin1String(coluna.Campo), QRectF(x, 0.5, coluna.Largura - 1, 4), QLatin1String(coluna.Campo),
                      coluna.Numero ? rrf::kDireita : rrf::kEsquerda)
            ->Fonte = rrf::Fonte(6.5);
        x += coluna.Largura;
    }
    rrf::Totais(pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("GroupFooter"), 6, campoGrupo),
                m_analitico, TRelatorioSoma::Grupo, QStringLiteral("Total do Grupo:"));
    rrf::Totais(pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("Summary"), 6), m_analitico,
                TRelatorioSoma::Relatorio, QStringLiteral("Total Geral:"));

    if (!TRaveReportHandle::ConnectDataSet(dados, &relatorio->Visao()))
        return false;
    m_projeto = std::move(projeto);
    return true;
}

void TRelatorioRecebimentoFiscalImpressao::Prepara(const QString& subtitulo, const QString& datasNotas,
                                                   const QString& fornecedoresProdutos)
{
    relatoriopadraocompras::PreenchePadrao(m_projeto.get(), rrf::kVisao);
    const QStringList campos = m_analitico
                                   ? QStringList{QStringLiteral("VALOR_IPI"), QStringLiteral("QUANTIDADE"),
                                                 QStringLiteral("VALOR_UNITARIO"), QStringLiteral("VALOR_ICMS"),
                                                 QStringLiteral("VALOR_UNIT_CONTABIL"), QStringLiteral("VALOR_TOTAL_ITEM"),
                                                 QStringLiteral("TOTAL_NOTA")}
                                   : QStringList{QStringLiteral("ICMSTotal"), QStringLiteral("IPITotal"),
                                                 QStringLiteral("Frete"), QStringLiteral("TOTAL_NOTA")};
    for (const QString& campo : campos)
        TRaveReportHandle::SetFieldDisplayFormat(campo, rrf::kMascara, rrf::kVisao, m_projeto.get());
    const QString cab = QStringLiteral("Cab");
    TRaveReportHandle::SetText(QStringLiteral("NomeRelatorio"), cab, NomeRelatorio(m_ordem), m_projeto.get(), 1);
    TRaveReportHandle::SetText(QStringLiteral("comprodutosfinalizados"), cab,
                               (m_analitico ? QStringLiteral("Analítico ") : QStringLiteral("Sintético ")) + subtitulo,
                               m_projeto.get(), 1);
    TRaveReportHandle::SetText(QStringLiteral("param2"), cab, datasNotas, m_projeto.get(), 1);
    TRaveReportHandle::SetText(QStringLiteral("param3"), cab, fornecedoresProdutos, m_projeto.get(), 1);
}

TRelatorioDocumento TRelatorioRecebimentoFiscalImpressao::Gera() const
{
    TRelatorio* relatorio = m_projeto->Relatorio(1);
    if (!relatorio)
        return {};
    TRelatorioDocumento documento = relatorio->Gera();
    relatoriopadraocompras::NumeraPaginas(documento);
    return documento;
}

void TRelatorioRecebimentoFiscalImpressao::GeraPDF(const QString& fileName) const
{
    Gera().GeraPDF(fileName);
}

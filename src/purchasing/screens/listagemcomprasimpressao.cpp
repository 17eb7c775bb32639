#include "listagemcomprasimpressao.h"

#include "relatoriopadraocompras.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "ravereporthandle.h"
#include "relatorioprojeto.h"

#include <QVector>

namespace listagemcomprasimpressao {

const QString kVisao = QStringLiteral("dv");
const QString kMascara = QStringLiteral("###,##0.000");
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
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

// The columns of each layout, the first one left of the others.
QVector<TColuna> Colunas(const QString& agrupamento)
{
    if (agrupamento == QLatin1String("pedido"))
        return {{"Cód. Produto", "PK_PRODUTO", 30},    {"Produto", "DESCRICAO_PRODUTO", 80},
                {"Qtd Solicit.", "QTD_PEDIDO", 22, true}, {"Qtd Entreg.", "QTD_ENTREGUE", 22, true},
                {"Saldo", "SALDO", 22, true},           {"Data entrega", "DATA_PREV_ENTREGA", 22},
                {"Preço Unit.", "VLR_UNITARIO", 25, true}, {"Total Item", "VLR_TOTAL_ITEM", 28, true}};
    if (agrupamento == QLatin1String("fornecedor"))
        return {{"Nº Ped.", "NUMERO", 18},             {"Data Docto.", "DATA_DOCUMENTO", 20},
                {"Cód. Produto", "PK_PRODUTO", 26},    {"Produto", "DESCRICAO_PRODUTO", 60},
                {"Qtd Solicit.", "QTD_PEDIDO", 20, true}, {"Qtd. Entreg.", "QTD_ENTREGUE", 20, true},
                {"Saldo", "SALDO", 20, true},           {"Data entrega", "DATA_PREV_ENTREGA", 20},
                {"Preço Unit.", "VLR_UNITARIO", 24, true}, {"Total Item", "VLR_TOTAL_ITEM", 25, true}};
    if (agrupamento == QLatin1String("produto") || agrupamento == QLatin1String("grupo"))
        return {{"Número", "NUMERO", 22},              {"Fornecedor", "FORNECEDOR", 75},
                {"Qtd Solicit.", "QTD_PEDIDO", 22, true}, {"Qtd Entregue", "QTD_ENTREGUE", 22, true},
                {"Saldo", "SALDO", 22, true},           {"Data entrega", "DATA_PREV_ENTREGA", 22},
                {"Preço Unitário", "VLR_UNITARIO", 26, true}, {"Total Item", "VLR_TOTAL_ITEM", 28, true}};
    return {{"Nº Pedido", "NUMERO", 20},               {"Cód. Produto", "PK_PRODUTO", 28},
            {"Produto", "DESCRICAO_PRODUTO", 70},      {"Qtd Solicit.", "QTD_PEDIDO", 20, true},
            {"Qtd. Entreg.", "QTD_ENTREGUE", 20, true}, {"Saldo", "SALDO", 20, true},
            {"Data entrega", "DATA_PREV_ENTREGA", 22}, {"Preço Unit.", "VLR_UNITARIO", 24, true},
            {"Total Item", "VLR_TOTAL_ITEM", 26, true}};
}

// The group and report footers: the caption and the columns summed.
struct TTotais {
    QString RotuloGrupo;
    QStringList SomaGrupo;
    QString RotuloGeral;  // none: no report footer
    QStringList SomaGeral;
};

TTotais Totais(const QString& agrupamento)
{
    const QStringList item{QStringLiteral("VLR_TOTAL_ITEM")};
    const QStringList quatro{QStringLiteral("QTD_PEDIDO"), QStringLiteral("QTD_ENTREGUE"), QStringLiteral("SALDO"),
                             QStringLiteral("VLR_TOTAL_ITEM")};
    const QStringList duas{QStringLiteral("QTD_PEDIDO"), QStringLiteral("QTD_ENTREGUE")};
    if (agrupamento == QLatin1String("pedido"))
        return {QStringLiteral("Total por Pedido"), item, QStringLiteral("Total Geral"), item};
    if (agrupamento == QLatin1String("fornecedor"))
        return {QString(), item, QString(), {}};
    if (agrupamento == QLatin1String("produto"))
        return {QStringLiteral("Total por Produto"), quatro, QStringLiteral("Total Geral"), quatro};
    if (agrupamento == QLatin1String("grupo"))
        return {QStringLiteral("Total por Grupo"), duas, QStringLiteral("Total Geral"), duas};
    return {QStringLiteral("Total por Data"), item, QStringLiteral("Total Geral"), item};
}

void Somas(TRelatorioBanda* banda, const QVector<TColuna>& colunas, const QString& rotulo, const QStringList& somados,
           TRelatorioSoma soma)
{
    banda->Linha(QStringLiteral("linha"), QRectF(0, 0.5, kLargura, 0));
    banda->Texto(QStringLiteral("rotTotal"), QRectF(0, 1, 60, 4), rotulo, kEsquerda)->Fonte = Fonte(7, true);
    double x = 0;
    for (const TColuna& coluna : colunas) {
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

// A caption and a field side by side on a group header; answers the next x.
double Rotulado(TRelatorioBanda* banda, double x, double y, const QString& rotulo, double larguraRotulo,
                const QString& campo, double larguraCampo)
{
    banda->Texto(QStringLiteral("rot") + campo, QRectF(x, y, larguraRotulo, 4), rotulo)->Fonte = Fonte(8, true);
    banda->Dado(QStringLiteral("grp") + campo, QRectF(x + larguraRotulo, y, larguraCampo, 4), campo)->Fonte =
        Fonte(8, true);
    return x + larguraRotulo + larguraCampo;
}

void Titulos(TRelatorioBanda* banda, const QVector<TColuna>& colunas, double y)
{
    double x = 0;
    for (const TColuna& coluna : colunas) {
        banda->Texto(QStringLiteral("tit") + QLatin1String(coluna.Campo), QRectF(x, y, coluna.Largura - 1, 4),
                     QString::fromUtf8(coluna.Titulo), coluna.Numero ? kDireita : kEsquerda)
            ->Fonte = Fonte(6.5, true);
        x += coluna.Largura;
    }
    banda->Linha(QStringLiteral("linhaTitulos"), QRectF(0, y + 4.5, kLargura, 0));
}

QString Faixa(const QString& prefixo, const QString& inicial, const QString& final_)
{
    return prefixo + inicial + QStringLiteral(" até ") + final_;
}

} // namespace listagemcomprasimpressao

namespace lci = listagemcomprasimpressao;
namespace rpc = relatoriopadraocompras;

TListagemComprasImpressao::TListagemComprasImpressao(const QString& agrupamento)
    : m_agrupamento(agrupamento), m_projeto(std::make_unique<TRelatorioProjeto>())
{
}

TListagemComprasImpressao::~TListagemComprasImpressao() = default;

QString TListagemComprasImpressao::NomeRelatorio(const QString& agrupamento)
{
    if (agrupamento == QLatin1String("pedido"))
        return QStringLiteral("ListagemPedidosPorPedido");
    if (agrupamento == QLatin1String("fornecedor"))
        return QStringLiteral("ListagemPedidosPorFornecedor");
    if (agrupamento == QLatin1String("grupo"))
        return QStringLiteral("ListagemPedidosPorGrupoProduto");
    if (agrupamento == QLatin1String("produto"))
        return QStringLiteral("ListagemPedidosPorProduto");
    return QStringLiteral("ListagemPedidosPorData");
}

QString TListagemComprasImpressao::Titulo(const QString& agrupamento)
{
    QString palavra = agrupamento.isEmpty() ? QStringLiteral("data") : agrupamento;
    palavra[0] = palavra.at(0).toUpper();
    return QStringLiteral("Listagem de Pedidos de Compras por ") + palavra;
}

QString TListagemComprasImpressao::TextoEstado(const QString& estado)
{
    if (estado == QLatin1String("finalizados"))
        return QStringLiteral(" somente produtos finalizados ");
    if (estado == QLatin1String("pendentes"))
        return QStringLiteral(" somente produtos pendentes ");
    return QStringLiteral(" contendo finalizados e pendentes ");
}

QString TListagemComprasImpressao::TextoProdutos(const QString& produtoInicial, const QString& produtoFinal,
                                                 const QString& grupoInicial, const QString& grupoFinal)
{
    if (!produtoInicial.isEmpty())
        return lci::Faixa(QStringLiteral("Produtos de "), produtoInicial, produtoFinal);
    if (!grupoInicial.isEmpty() && grupoInicial != QLatin1String("0"))
        return lci::Faixa(QStringLiteral("Grupos de Produto de "), grupoInicial, grupoFinal);
    return QStringLiteral(" ");
}

QString TListagemComprasImpressao::TextoFornecedoresPeriodo(const QString& fornecedorInicial,
                                                            const QString& fornecedorFinal, const QDate& dataInicial,
                                                            const QDate& dataFinal)
{
    const bool fornecedores = !fornecedorInicial.isEmpty() && fornecedorInicial != QLatin1String("0");
    const QString periodo = dataInicial.isNull() ? QString()
                                                 : lci::Faixa(QStringLiteral("Período de "),
                                                              dataInicial.toString(lci::kFormatoData),
                                                              dataFinal.toString(lci::kFormatoData));
    if (fornecedores)
        return lci::Faixa(QStringLiteral("Fornecedores de "), fornecedorInicial, fornecedorFinal) +
               (periodo.isEmpty() ? QString() : QStringLiteral("     ") + periodo);
    return periodo.isEmpty() ? QStringLiteral(" ") : periodo;
}

QString TListagemComprasImpressao::TextoPedidosEntrega(const QString& pedidoInicial, const QString& pedidoFinal,
                                                       const QDate& entregaInicial, const QDate& entregaFinal)
{
    const QString entrega = entregaInicial.isNull() ? QString()
                                                    : lci::Faixa(QStringLiteral("Prog. de entrega de "),
                                                                 entregaInicial.toString(lci::kFormatoData),
                                                                 entregaFinal.toString(lci::kFormatoData));
    if (!pedidoInicial.isEmpty())
        return lci::Faixa(QStringLiteral("Pedidos de "), pedidoInicial, pedidoFinal) +
               (entrega.isEmpty() ? QString() : QStringLiteral("     ") + entrega);
    return entrega.isEmpty() ? QStringLiteral(" ") : entrega;
}

bool TListagemComprasImpressao::Conecta(TKxDataSet* dados)
{
    if (!dados || !dados->Active())
        return false;
    auto projeto = std::make_unique<TRelatorioProjeto>();
    const QString titulo = Titulo(m_agrupamento);
    projeto->Textos.TituloImpressao = titulo;
    TRelatorio* relatorio = projeto->AdicionaRelatorio(NomeRelatorio(m_agrupamento));
    relatorio->Titulo = titulo;
    relatorio->Visao().Nome = lci::kVisao;
    TRelatorioPagina* pagina = relatorio->AdicionaPagina(QStringLiteral("Page1"));
    pagina->Papel = TRelatorioPapel::Carta;
    pagina->Orientacao = QPageLayout::Landscape;

    TRelatorioBanda* cab = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cab"), 0);
    const double topo = rpc::CabecalhoPadrao(cab, lci::kLargura);
    cab->Texto(QStringLiteral("NomeRelatorio"), QRectF(35, topo - 13, lci::kLargura - 160, 6), titulo, Qt::AlignCenter)
        ->Fonte = lci::Fonte(11, true);
    cab->Texto(QStringLiteral("Estado"), QRectF(0, topo, lci::kLargura, 4), QString())->Fonte = lci::Fonte(8, true);
    cab->Texto(QStringLiteral("Produtos"), QRectF(0, topo + 4.5, lci::kLargura, 4), QString())->Fonte = lci::Fonte(7);
    cab->Texto(QStringLiteral("FornecedoresPeriodo"), QRectF(0, topo + 8.5, lci::kLargura, 4), QString())->Fonte =
        lci::Fonte(7);
    cab->Texto(QStringLiteral("PedidosEntrega"), QRectF(0, topo + 12.5, lci::kLargura, 4), QString())->Fonte =
        lci::Fonte(7);
    cab->Linha(QStringLiteral("linhaCab"), QRectF(0, topo + 17, lci::kLargura, 0));
    cab->Altura = topo + 18;
    rpc::RodapePadrao(pagina, lci::kLargura, QStringLiteral("* Excedentes"));

    const QVector<lci::TColuna> colunas = lci::Colunas(m_agrupamento);
    const lci::TTotais totais = lci::Totais(m_agrupamento);
    QString campoGrupo;
    TRelatorioBanda* grupo = nullptr;
    auto novoGrupo = [&](const QString& campo, double altura) {
        campoGrupo = campo;
        grupo = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("GroupHeader") + campo,
                                      altura, campo);
        grupo->RepeteNovaPagina = true;
        return grupo;
    };
    if (m_agrupamento == QLatin1String("pedido")) {
        novoGrupo(QStringLiteral("KEY_NUMERO_FORNECEDOR"), 11);
        double x = lci::Rotulado(grupo, 0, 1, QStringLiteral("Número do Pedido:"), 32, QStringLiteral("NUMERO"), 25);
        x = lci::Rotulado(grupo, x + 3, 1, QStringLiteral("Fornecedor:"), 22, QStringLiteral("FORNECEDOR"), 100);
        lci::Rotulado(grupo, x + 3, 1, QStringLiteral("Data do Documento: "), 36, QStringLiteral("DATA_DOCUMENTO"), 25);
    } else if (m_agrupamento == QLatin1String("fornecedor")) {
        novoGrupo(QStringLiteral("FORNECEDOR"), 11);
        lci::Rotulado(grupo, 0, 1, QStringLiteral("Fornecedor:"), 22, QStringLiteral("FORNECEDOR"), 150);
    } else if (m_agrupamento == QLatin1String("produto") || m_agrupamento == QLatin1String("grupo")) {
        if (m_agrupamento == QLatin1String("grupo")) {
            novoGrupo(QStringLiteral("GRUPO_PRODUTO"), 6);
            lci::Rotulado(grupo, 0, 1, QStringLiteral("Grupo de Produto:"), 32, QStringLiteral("GRUPO_PRODUTO"), 120);
        }
        novoGrupo(QStringLiteral("PK_PRODUTO"), 11);
        const double x = lci::Rotulado(grupo, 0, 1, QStringLiteral("Produto:"), 16, QStringLiteral("PK_PRODUTO"), 35);
        grupo->Dado(QStringLiteral("grpDESCRICAO_PRODUTO"), QRectF(x + 2, 1, 150, 4),
                    QStringLiteral("DESCRICAO_PRODUTO"))
            ->Fonte = lci::Fonte(8, true);
    } else {
        novoGrupo(QStringLiteral("DATA_DOCUMENTO"), 11);
        lci::Rotulado(grupo, 0, 1, QStringLiteral("Data do Documento:"), 34, QStringLiteral("DATA_DOCUMENTO"), 30);
    }
    lci::Titulos(grupo, colunas, 6);

    TRelatorioBanda* detalhe = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Detail"), 4.5);
    double x = 0;
    for (const lci::TColuna& coluna : colunas) {
        detalhe->Dado(QLatin1String(coluna.Campo), QRectF(x, 0.5, coluna.Largura - 1, 4), QLatin1String(coluna.Campo),
                      coluna.Numero ? lci::kDireita : lci::kEsquerda)
            ->Fonte = lci::Fonte(6.5);
        x += coluna.Largura;
    }
    detalhe->Texto(QStringLiteral("Excedente"), QRectF(x, 0.5, 4, 4), QString())->Fonte = lci::Fonte(6.5, true);
    TKxField* excedente = dados->FieldByName(QStringLiteral("EXCEDENTE2"));
    detalhe->AntesImprimir = [excedente](TRelatorioBanda& banda) {
        banda.Controle(QStringLiteral("Excedente"))->Texto =
            excedente->AsString().trimmed() == QLatin1String("N") ? QString() : QStringLiteral("*");
    };

    // The footers close the innermost group first.
    if (m_agrupamento == QLatin1String("grupo")) {
        pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("GroupFooterPK_PRODUTO"), 1.5,
                              QStringLiteral("PK_PRODUTO"));
        lci::Somas(pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("GroupFooter"), 6,
                                         QStringLiteral("GRUPO_PRODUTO")),
                   colunas, totais.RotuloGrupo, totais.SomaGrupo, TRelatorioSoma::Grupo);
    } else {
        lci::Somas(pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("GroupFooter"), 6, campoGrupo),
                   colunas, totais.RotuloGrupo, totais.SomaGrupo, TRelatorioSoma::Grupo);
    }
    if (!totais.RotuloGeral.isEmpty())
        lci::Somas(pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("Summary"), 6), colunas,
                   totais.RotuloGeral, totais.SomaGeral, TRelatorioSoma::Relatorio);

    if (!TRaveReportHandle::ConnectDataSet(dados, &relatorio->Visao()))
        return false;
    m_projeto = std::move(projeto);
    return true;
}

void TListagemComprasImpressao::Prepara(const QString& estado, const QString& produtos,
                                        const QString& fornecedoresPeriodo, const QString& pedidosEntrega)
{
    rpc::PreenchePadrao(m_projeto.get(), lci::kVisao);
    for (const char* campo : {"VLR_UNITARIO", "QTD_PEDIDO", "QTD_ENTREGUE", "SALDO", "VLR_TOTAL_ITEM"})
        TRaveReportHandle::SetFieldDisplayFormat(QLatin1String(campo), lci::kMascara, lci::kVisao, m_projeto.get());
    const QString cab = QStringLiteral("Cab");
    TRaveReportHandle::SetText(QStringLiteral("NomeRelatorio"), cab, Titulo(m_agrupamento), m_projeto.get(), 1);
    TRaveReportHandle::SetText(QStringLiteral("Estado"), cab, TextoEstado(estado), m_projeto.get(), 1);
    TRaveReportHandle::SetText(QStringLiteral("Produtos"), cab, produtos, m_projeto.get(), 1);
    TRaveReportHandle::SetText(QStringLiteral("FornecedoresPeriodo"), cab, fornecedoresPeriodo, m_projeto.get(), 1);
    TRaveReportHandle::SetText(QStringLiteral("PedidosEntrega"), cab, pedidosEntrega, m_projeto.get(), 1);
}

TRelatorioDocumento TListagemComprasImpressao::Gera() const
{
    TRelatorio* relatorio = m_projeto->Relatorio(1);
    if (!relatorio)
        return {};
    TRelatorioDocumento documento = relatorio->Gera();
    relatoriopadraocompras::NumeraPaginas(documento);
    return documento;
}

void TListagemComprasImpressao::GeraPDF(const QString& fileName) const
{
    Gera().GeraPDF(fileName);
}

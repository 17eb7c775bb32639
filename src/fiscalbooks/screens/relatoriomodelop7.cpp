#include "relatoriomodelop7.h"

#include "kxclientdataset.h"

namespace {

QFont Negrito(double pontos = 8)
{
    QFont fonte;
    fonte.setPointSizeF(pontos);
    fonte.setBold(true);
    return fonte;
}

const auto kDireita = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

std::unique_ptr<TRelatorio> TRelatorioModeloP7::Cria(TKxClientDataSet* livro)
{
    auto relatorio = std::make_unique<TRelatorio>(QStringLiteral("MODELO_P7"));
    relatorio->Titulo = QStringLiteral("Relatório Modelo P7");
    relatorio->Visao().Nome = QStringLiteral("dv");
    relatorio->Visao().Dados = livro;
    relatorio->Visao().SetFormato(QStringLiteral("ValorTotal"), QStringLiteral("#,##0.00"));
    relatorio->Visao().SetFormato(QStringLiteral("ValorTotal1"), QStringLiteral("#,##0.00"));
    relatorio->Visao().SetFormato(QStringLiteral("ValorUnitario"), QStringLiteral("#,##0.00000"));
    relatorio->Visao().SetFormato(QStringLiteral("Quantidade"), QStringLiteral("#,##0.00000"));

    TRelatorioPagina* pagina = relatorio->AdicionaPagina(QStringLiteral("MODELO_P7"));
    pagina->Orientacao = QPageLayout::Landscape;
    // 297 x 210 with 10 mm margins: 277 mm of width.
    TRelatorioBanda* cabecalho = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cabecalho"), 30);
    cabecalho->Texto(QStringLiteral("lblTitulo"), QRectF(0, 0, 277, 7), QStringLiteral("REGISTRO DE INVENTÁRIO"),
                     Qt::AlignCenter)
        ->Fonte = Negrito(12);
    cabecalho->Texto(QStringLiteral("lblEstoques"), QRectF(0, 9, 45, 5), QStringLiteral("ESTOQUES EXISTENTES EM:"));
    cabecalho->Dado(QStringLiteral("txtData"), QRectF(45, 9, 30, 5), QStringLiteral("Data"));
    cabecalho->Texto(QStringLiteral("lblFirma"), QRectF(0, 14, 15, 5), QStringLiteral("FIRMA:"));
    cabecalho->Dado(QStringLiteral("txtFirma"), QRectF(15, 14, 150, 5), QStringLiteral("NomeEmpresa"));
    cabecalho->Texto(QStringLiteral("lblInscEst"), QRectF(0, 19, 22, 5), QStringLiteral("INSC. EST.:"));
    cabecalho->Dado(QStringLiteral("txtInscEst"), QRectF(22, 19, 50, 5), QStringLiteral("IE"));
    cabecalho->Texto(QStringLiteral("lblCnpj"), QRectF(80, 19, 12, 5), QStringLiteral("CNPJ:"));
    cabecalho->Dado(QStringLiteral("txtCnpj"), QRectF(92, 19, 50, 5), QStringLiteral("CNPJ"));
    cabecalho->Texto(QStringLiteral("lblFolha"), QRectF(240, 9, 17, 5), QStringLiteral("FOLHA:"));
    cabecalho->Dado(QStringLiteral("txtGrupoInventario"), QRectF(0, 24, 200, 5), QStringLiteral("DescGrupoInventario"))
        ->Fonte = Negrito();

    TRelatorioBanda* titulos = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Titulos"), 10);
    titulos->Texto(QStringLiteral("lblClassificacao"), QRectF(0, 0, 30, 4), QStringLiteral("CLASSIFICAÇÃO"));
    titulos->Texto(QStringLiteral("lblFiscal"), QRectF(0, 4, 30, 4), QStringLiteral("FISCAL"));
    titulos->Texto(QStringLiteral("lblDescricao"), QRectF(32, 2, 120, 4), QStringLiteral("DESCRIÇÃO"));
    titulos->Texto(QStringLiteral("lblUnidade"), QRectF(155, 2, 12, 4), QStringLiteral("UN."));
    titulos->Texto(QStringLiteral("lblQuantidade"), QRectF(168, 2, 35, 4), QStringLiteral("QTD."), kDireita);
    titulos->Texto(QStringLiteral("lblValores"), QRectF(205, 0, 72, 4), QStringLiteral("VALORES"), Qt::AlignCenter);
    titulos->Texto(QStringLiteral("lblUnitario"), QRectF(205, 4, 35, 4), QStringLiteral("UNIT."), kDireita);
    titulos->Texto(QStringLiteral("lblTotal"), QRectF(242, 4, 35, 4), QStringLiteral("TOTAL"), kDireita);
    titulos->Linha(QStringLiteral("linTitulos"), QRectF(0, 9, 277, 0));

    pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("GrupoInventario"), 0,
                          QStringLiteral("GrupoInventario"));
    pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("GrupoProduto"), 0,
                          QStringLiteral("ChaveGrupoProduto"));

    TRelatorioBanda* detalhe = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Detalhe"), 5);
    detalhe->Dado(QStringLiteral("txtClassificacao"), QRectF(0, 0, 30, 5), QStringLiteral("Classificacao"));
    detalhe->Dado(QStringLiteral("txtDescricao"), QRectF(32, 0, 120, 5), QStringLiteral("DescricaoProduto"))->Reticencias =
        true;
    detalhe->Dado(QStringLiteral("txtUnidade"), QRectF(155, 0, 12, 5), QStringLiteral("UnidadeEstoque"));
    detalhe->Dado(QStringLiteral("txtQuantidade"), QRectF(168, 0, 35, 5), QStringLiteral("Quantidade"), kDireita);
    detalhe->Dado(QStringLiteral("txtUnitario"), QRectF(205, 0, 35, 5), QStringLiteral("ValorUnitario"), kDireita);
    detalhe->Dado(QStringLiteral("txtTotal"), QRectF(242, 0, 35, 5), QStringLiteral("ValorTotal1"), kDireita);

    TRelatorioBanda* rodapeProduto = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("GrupoProduto"),
                                                           6, QStringLiteral("ChaveGrupoProduto"));
    rodapeProduto->Texto(QStringLiteral("lblTotalGrupoProduto"), QRectF(32, 0, 60, 5),
                         QStringLiteral("TOTAL DO GRUPO DE PRODUTO:"))
        ->Fonte = Negrito();
    rodapeProduto->Dado(QStringLiteral("txtGrupoProduto"), QRectF(92, 0, 110, 5), QStringLiteral("Decricao_Grupo"))->Fonte =
        Negrito();
    TRelatorioControle* somaProduto = rodapeProduto->Dado(QStringLiteral("txtSomaGrupoProduto"), QRectF(242, 0, 35, 5),
                                                          QStringLiteral("ValorTotal1"), kDireita);
    somaProduto->Soma = TRelatorioSoma::Grupo;
    somaProduto->Formato = QStringLiteral("#,##0.00");
    somaProduto->Fonte = Negrito();

    TRelatorioBanda* rodapeInventario = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo,
                                                              QStringLiteral("GrupoInventario"), 7,
                                                              QStringLiteral("GrupoInventario"));
    rodapeInventario->Texto(QStringLiteral("lblTotalGrupoInventario"), QRectF(32, 1, 65, 5),
                            QStringLiteral("TOTAL DO GRUPO DE INVENTÁRIO:"))
        ->Fonte = Negrito();
    rodapeInventario->Dado(QStringLiteral("txtGrupoInventarioRodape"), QRectF(97, 1, 105, 5),
                           QStringLiteral("DescGrupoInventario"))
        ->Fonte = Negrito();
    TRelatorioControle* somaInventario = rodapeInventario->Dado(
        QStringLiteral("txtSomaGrupoInventario"), QRectF(242, 1, 35, 5), QStringLiteral("ValorTotal1"), kDireita);
    somaInventario->Soma = TRelatorioSoma::Grupo;
    somaInventario->Formato = QStringLiteral("#,##0.00");
    somaInventario->Fonte = Negrito();

    TRelatorioBanda* resumo = pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("Resumo"), 8);
    resumo->Linha(QStringLiteral("linResumo"), QRectF(0, 1, 277, 0));
    resumo->Texto(QStringLiteral("lblTotalGeral"), QRectF(32, 2, 60, 5), QStringLiteral("TOTAL GERAL:"))->Fonte =
        Negrito();
    TRelatorioControle* total = resumo->Dado(QStringLiteral("txtTotalGeral"), QRectF(242, 2, 35, 5),
                                             QStringLiteral("ValorTotal"), kDireita);
    total->Soma = TRelatorioSoma::Relatorio;
    total->Formato = QStringLiteral("#,##0.00");
    total->Fonte = Negrito();
    return relatorio;
}

TRelatorioDocumento TRelatorioModeloP7::Gera(const TRelatorio& relatorio)
{
    TRelatorioDocumento documento = relatorio.Gera();
    NumeraFolhas(documento, 2);
    return documento;
}

void TRelatorioModeloP7::NumeraFolhas(TRelatorioDocumento& documento, int primeira)
{
    for (int folha = 0; folha < documento.Folhas.size(); ++folha) {
        QVector<TRelatorioItem>& itens = documento.Folhas[folha].Itens;
        for (int i = 0; i < itens.size(); ++i) {
            if (itens[i].Tipo != TRelatorioItem::ItemTexto || itens[i].Texto != QLatin1String("FOLHA:"))
                continue;
            TRelatorioItem numero = itens[i];
            numero.Retangulo.translate(numero.Retangulo.width(), 0);
            numero.Retangulo.setWidth(20);
            numero.Texto = QString::number(primeira + folha);
            itens.append(numero);
            break;
        }
    }
}

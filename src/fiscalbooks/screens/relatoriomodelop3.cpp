#include "relatoriomodelop3.h"

#include "relatorio.h"
#include "relatoriomodelop7.h"

#include "kxclientdataset.h"
#include "kxfield.h"

#include <QSet>

namespace {

QFont NegritoP3(double pontos = 7)
{
    QFont fonte;
    fonte.setPointSizeF(pontos);
    fonte.setBold(true);
    return fonte;
}

QFont NormalP3(double pontos = 7)
{
    QFont fonte;
    fonte.setPointSizeF(pontos);
    return fonte;
}

const auto kDireitaP3 = Qt::AlignRight | Qt::AlignVCenter;

const char* const kFormatadosP3[] = {"quantidade",
                                     "estoque_anterior",
                                     "valor",
                                     "ipi",
                                     "estoque",
                                     "subtot_entrada_T",
                                     "subtot_saida_T",
                                     "subtot_movint_E",
                                     "subtot_movint_S",
                                     "subtot_movint_T",
                                     "estoque_movint_f",
                                     "subtot_nf_E",
                                     "subtot_nf_S",
                                     "estoque_nf_f"};

std::unique_ptr<TRelatorio> CriaP3(TKxClientDataSet* movimento, const TRelatorioModeloP3::TCabecalho& c)
{
    auto relatorio = std::make_unique<TRelatorio>(QStringLiteral("MODELO_P3"));
    relatorio->Titulo = QStringLiteral("Relatório Modelo P3");
    relatorio->Visao().Nome = QStringLiteral("dv");
    relatorio->Visao().Dados = movimento;
    for (const char* campo : kFormatadosP3)
        relatorio->Visao().SetFormato(QString::fromLatin1(campo), QStringLiteral("###,##0.00"));

    TRelatorioPagina* pagina = relatorio->AdicionaPagina(QStringLiteral("PageHeader"));
    pagina->Orientacao = QPageLayout::Landscape;
    TRelatorioBanda* cab =
        pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("PageHeader"), 42);
    cab->Texto(QStringLiteral("titulo"), QRectF(0, 0, 277, 7),
               QStringLiteral("REGISTRO DE CONTROLE DA PRODUÇÃO E DO ESTOQUE"), Qt::AlignCenter)
        ->Fonte = NegritoP3(12);
    cab->Texto(QStringLiteral("lblFirma"), QRectF(0, 9, 16, 5), QStringLiteral("FIRMA:"))->Fonte = NegritoP3();
    cab->Texto(QStringLiteral("firma"), QRectF(16, 9, 150, 5), c.Firma)->Fonte = NormalP3();
    cab->Texto(QStringLiteral("lblFolha"), QRectF(240, 9, 17, 5), QStringLiteral("FOLHA:"))->Fonte = NegritoP3();
    cab->Texto(QStringLiteral("lblInscEst"), QRectF(0, 14, 22, 5), QStringLiteral("INSC. EST.:"))->Fonte = NegritoP3();
    cab->Texto(QStringLiteral("inscest"), QRectF(22, 14, 50, 5), c.InscEst)->Fonte = NormalP3();
    cab->Texto(QStringLiteral("lblCnpj"), QRectF(80, 14, 12, 5), QStringLiteral("CNPJ:"))->Fonte = NegritoP3();
    cab->Texto(QStringLiteral("cnpj"), QRectF(92, 14, 50, 5), c.Cnpj)->Fonte = NormalP3();
    cab->Texto(QStringLiteral("lblPeriodo"), QRectF(150, 14, 20, 5), QStringLiteral("PERÍODO:"))->Fonte = NegritoP3();
    cab->Texto(QStringLiteral("periodo"), QRectF(170, 14, 60, 5), c.DataIni + QStringLiteral(" a ") + c.DataFim)
        ->Fonte = NormalP3();
    cab->Texto(QStringLiteral("lblProduto"), QRectF(0, 19, 20, 5), QStringLiteral("PRODUTO:"))->Fonte = NegritoP3();
    cab->Dado(QStringLiteral("produto"), QRectF(20, 19, 120, 5), QStringLiteral("descricao_produto"))->Fonte =
        NormalP3();
    cab->Texto(QStringLiteral("lblUnidade"), QRectF(145, 19, 20, 5), QStringLiteral("UNIDADE:"))->Fonte = NegritoP3();
    cab->Dado(QStringLiteral("unidade"), QRectF(165, 19, 20, 5), QStringLiteral("unidade_estoque"))->Fonte = NormalP3();
    cab->Texto(QStringLiteral("lblClassificacao"), QRectF(190, 19, 45, 5), QStringLiteral("CLASSIFICAÇÃO FISCAL:"))
        ->Fonte = NegritoP3();
    cab->Dado(QStringLiteral("classificacao"), QRectF(235, 19, 42, 5), QStringLiteral("classificacao_fiscal"))->Fonte =
        NormalP3();
    if (c.GrupoInventario)
        cab->Dado(QStringLiteral("printgrupoinv"), QRectF(0, 24, 150, 5), QStringLiteral("grupoinventario"))->Fonte =
            NegritoP3();
    cab->Texto(QStringLiteral("legenda"), QRectF(150, 24, 127, 5),
               QStringLiteral("1 - NO PRÓPRIO ESTABELECIMENTO  2 - EM OUTRO ESTABELECIMENTO  3 - DIVERSAS"))
        ->Fonte = NormalP3(6);
    cab->Texto(QStringLiteral("lblDocumento"), QRectF(0, 30, 60, 4), QStringLiteral("DOCUMENTO"), Qt::AlignCenter)
        ->Fonte = NegritoP3();
    cab->Texto(QStringLiteral("lblLancamento"), QRectF(60, 30, 50, 4), QStringLiteral("LANÇAMENTO"), Qt::AlignCenter)
        ->Fonte = NegritoP3();
    cab->Texto(QStringLiteral("lblEntradasSaidas"), QRectF(125, 30, 110, 4), QStringLiteral("ENTRADAS E SAÍDAS"),
               Qt::AlignCenter)
        ->Fonte = NegritoP3();
    const struct {
        const char* nome;
        double x, largura;
        const char* texto;
    } colunas[] = {{"lblEspecie", 0, 20, "ESPÉCIE"},
                   {"lblSerie", 20, 12, "SÉRIE"},
                   {"lblNumero", 32, 18, "NÚMERO"},
                   {"lblData", 50, 18, "DATA"},
                   {"lblDia", 68, 8, "DIA"},
                   {"lblContabil", 76, 16, "CONTÁBIL"},
                   {"lblFiscal", 92, 16, "FISCAL"},
                   {"lblCodificacao", 108, 17, "CÓD."},
                   {"lblQuantidade", 125, 28, "QUANTIDADE"},
                   {"lblValor", 153, 28, "VALOR"},
                   {"lblIpi", 181, 24, "IPI"},
                   {"lblEstoque", 205, 30, "ESTOQUE"},
                   {"lblObservacoes", 237, 40, "OBSERVAÇÕES"}};
    for (const auto& col : colunas)
        cab->Texto(QString::fromLatin1(col.nome), QRectF(col.x, 35, col.largura, 4), QString::fromUtf8(col.texto))
            ->Fonte = NegritoP3(6);
    cab->Texto(QStringLiteral("lblCodificacaoGrupo"), QRectF(108, 30, 17, 4), QStringLiteral("CODIFICAÇÃO"))->Fonte =
        NegritoP3(6);
    cab->Linha(QStringLiteral("linCabecalho"), QRectF(0, 40, 277, 0));

    TRelatorioBanda* anterior = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("Produto"), 5,
                                                      QStringLiteral("descricao_produto"));
    anterior->Texto(QStringLiteral("lblEstoqueAnterior"), QRectF(125, 0, 50, 5), QStringLiteral("Estoque Anterior"))
        ->Fonte = NegritoP3();
    anterior
        ->Dado(QStringLiteral("estoqueAnterior"), QRectF(205, 0, 30, 5), QStringLiteral("estoque_anterior"), kDireitaP3)
        ->Fonte = NegritoP3();

    TRelatorioBanda* detalhe = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Detalhe"), 4.5);
    const struct {
        const char* campo;
        double x, largura;
        bool direita;
    } dados[] = {{"especie", 0, 20, false},     {"serie", 20, 12, false},   {"numero", 32, 18, false},
                 {"data", 50, 18, false},       {"dia", 68, 8, false},      {"contabil", 76, 16, false},
                 {"fiscal", 92, 16, false},     {"Codigo", 108, 17, false}, {"quantidade", 125, 28, true},
                 {"valor", 153, 28, true},      {"ipi", 181, 24, true},     {"estoque", 205, 30, true},
                 {"observacao", 237, 40, false}};
    for (const auto& d : dados) {
        TRelatorioControle* controle =
            detalhe->Dado(QStringLiteral("txt_") + QString::fromLatin1(d.campo), QRectF(d.x, 0, d.largura, 4.5),
                          QString::fromLatin1(d.campo), d.direita ? kDireitaP3 : Qt::AlignLeft | Qt::AlignVCenter);
        controle->Fonte = NormalP3();
    }

    TRelatorioBanda* rodape = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("Produto"), 26,
                                                    QStringLiteral("descricao_produto"));
    rodape->Linha(QStringLiteral("linRodape"), QRectF(0, 0.5, 277, 0));
    const struct {
        const char* rotulo;
        double y;
        const char* campo;
    } totais[] = {{"Total de Entradas no Período", 1, "subtot_entrada_T"},
                  {"Total de Saídas no Período", 5, "subtot_saida_T"},
                  {"Movimentação Interna - Entradas", 9, "subtot_movint_E"},
                  {"Movimentação Interna - Saídas", 13, "subtot_movint_S"},
                  {"Movimentação Interna - Estoque", 17, "estoque_movint_f"},
                  {"Notas Fiscais - Entradas / Saídas", 21, "subtot_nf_E"}};
    for (const auto& t : totais) {
        rodape
            ->Texto(QStringLiteral("lbl_") + QString::fromLatin1(t.campo), QRectF(60, t.y, 65, 4),
                    QString::fromUtf8(t.rotulo))
            ->Fonte = NegritoP3();
        rodape
            ->Dado(QStringLiteral("tot_") + QString::fromLatin1(t.campo), QRectF(125, t.y, 28, 4),
                   QString::fromLatin1(t.campo), kDireitaP3)
            ->Fonte = NormalP3();
    }
    rodape->Dado(QStringLiteral("tot_subtot_nf_S"), QRectF(153, 21, 28, 4), QStringLiteral("subtot_nf_S"), kDireitaP3)
        ->Fonte = NormalP3();
    rodape->Texto(QStringLiteral("lblTotalEstoque"), QRectF(181, 1, 24, 4), QStringLiteral("Estoque"))->Fonte =
        NegritoP3();
    rodape->Dado(QStringLiteral("tot_estoque"), QRectF(205, 1, 30, 4), QStringLiteral("estoque"), kDireitaP3)->Fonte =
        NegritoP3();
    rodape->Texto(QStringLiteral("lblEstoqueNf"), QRectF(181, 21, 24, 4), QStringLiteral("Estoque NF"))->Fonte =
        NegritoP3();
    rodape->Dado(QStringLiteral("tot_estoque_nf_f"), QRectF(205, 21, 30, 4), QStringLiteral("estoque_nf_f"), kDireitaP3)
        ->Fonte = NormalP3();
    return relatorio;
}

} // namespace

QString TRelatorioModeloP3::CnpjPontuado(const QString& cnpj)
{
    // A CNPJ stored with its punctuation is punctuated once, from its digits.
    QString digitos;
    for (const QChar c : cnpj)
        if (c.isDigit())
            digitos += c;
    const QString base = digitos.size() == 14 ? digitos : cnpj.trimmed();
    QString texto;
    for (int i = 0; i < base.size(); ++i) {
        texto += base[i];
        if (i + 1 == 2 || i + 1 == 5)
            texto += u'.';
        else if (i + 1 == 8)
            texto += u'/';
        else if (i + 1 == 12)
            texto += u'-';
    }
    // No separator hangs after the last character.
    if (!texto.isEmpty() && !texto.back().isLetterOrNumber() && base.size() < 14)
        texto.chop(1);
    return texto;
}

TRelatorioDocumento TRelatorioModeloP3::Gera(TKxClientDataSet* movimento, const TCabecalho& cabecalho)
{
    TRelatorioDocumento documento;
    documento.Titulo = QStringLiteral("Relatório Modelo P3");
    if (!movimento || !movimento->Active() || movimento->IsEmpty())
        return documento;
    // Each product on sheets of its own: the book is laid out product by product.
    QStringList produtos;
    QSet<QString> vistos;
    for (movimento->First(); !movimento->Eof(); movimento->Next()) {
        const QString p = movimento->FieldByName(QStringLiteral("descricao_produto"))->AsString();
        if (!vistos.contains(p)) {
            vistos.insert(p);
            produtos << p;
        }
    }
    const std::unique_ptr<TRelatorio> relatorio = CriaP3(movimento, cabecalho);
    QString atual;
    movimento->OnFilterRecord = [&atual](TKxClientDataSet* ds) {
        return ds->FieldByName(QStringLiteral("descricao_produto"))->AsString() == atual;
    };
    struct TLimpa {
        TKxClientDataSet* Ds;
        ~TLimpa()
        {
            Ds->SetFiltered(false);
            Ds->OnFilterRecord = nullptr;
        }
    } limpa{movimento};
    for (const QString& p : produtos) {
        atual = p;
        movimento->SetFiltered(false);
        movimento->SetFiltered(true);
        documento.Folhas += relatorio->Gera().Folhas;
    }
    TRelatorioModeloP7::NumeraFolhas(documento, 1);
    return documento;
}

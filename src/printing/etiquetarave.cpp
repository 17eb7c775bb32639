#include "etiquetarave.h"

#include "codigobarras.h"
#include "etiquetadata.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace etiquetarave {

double Pol(double cm) { return cm / 2.54; }

// The layout editor's bar size, which leaves the bar code's own size.
constexpr int kAlturaBarraPadrao = 30;
constexpr int kLarguraBarraPadrao = 140;
// The bar code's own size: 0.4 inch high, 0.01 inch a module.
constexpr double kAlturaBarra = 0.4;
constexpr double kModulo = 0.01;

bool Barra(const QString& campo) { return campo.toUpper().contains(QLatin1String("BARRA")); }

}  // namespace etiquetarave

using namespace etiquetarave;

TEtiquetaRave::TEtiquetaRave(const QString& chave) : TEtiqueta(chave) {}

TEtiquetaRave::~TEtiquetaRave() = default;

QSizeF TEtiquetaRave::Pagina() const
{
    QSizeF pagina;
    if (TamanhoPapel == QLatin1String("A4"))
        pagina = QPageSize(QPageSize::A4).size(QPageSize::Inch);
    else if (TamanhoPapel == QLatin1String("CARTA"))
        pagina = QPageSize(QPageSize::Letter).size(QPageSize::Inch);
    else
        pagina = QSizeF(Pol(LarguraPagina) - (Pol(MargemDireita) + Pol(MargemEsquerda)),
                        Pol(AlturaPagina) - (Pol(MargemInferior) + Pol(MargemSuperior)));
    if (OrientacaoPapel.toUpper() != QLatin1String("RETRATO"))
        pagina.transpose();
    return pagina;
}

void TEtiquetaRave::Valida() const
{
    const QString modelo = Chave.mid(Prefixo.size());
    const QSizeF pagina = Pagina();
    if (pagina.width() <= 0 || pagina.height() <= 0)
        throw EKxError(QStringLiteral("-O modelo de etiqueta \"%1\" tem papel personalizado sem largura ou altura "
                                      "além das margens.")
                           .arg(modelo));
    if (NumeroColunaPagina <= 0 || NumeroEtiquetaPagina <= 0 || AlturaEtiqueta <= 0)
        throw EKxError(QStringLiteral("-O modelo de etiqueta \"%1\" não tem colunas, etiquetas por página ou altura "
                                      "da etiqueta.")
                           .arg(modelo));
    for (const QString& campo : Campos)
        if (Barra(campo) && !TCodigoBarras::Conhecida(TipoCodigoBarra))
            throw EKxError(QStringLiteral("-A configuração de etiqueta \"%1\" imprime o código de barras \"%2\" sem o "
                                          "tipo do código de barras.")
                               .arg(NomeConfiguracao, campo));
}

void TEtiquetaRave::GeraPdf(const QString& arquivo)
{
    Valida();
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, saida.errorString()));
    {
        QPdfWriter pdf(&saida);
        pdf.setResolution(300);
        const QSizeF pagina = Pagina();
        pdf.setPageLayout(QPageLayout(QPageSize(pagina, QPageSize::Inch), QPageLayout::Portrait, QMarginsF()));
        QPainter pintor(&pdf);
        Desenha(pintor, pdf);
    }
    if (!saida.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, saida.errorString()));
}

void TEtiquetaRave::Desenha(QPainter& pintor, QPagedPaintDevice& dispositivo)
{
    Valida();
    if (!Dados || !Dados->Active())
        return;
    const double dpi = dispositivo.logicalDpiX();
    const QSizeF pagina = Pagina();
    const double esquerda = Pol(MargemEsquerda);
    const double topo = Pol(MargemSuperior);
    const double espaco = Pol(LarguraEntreColunas);
    const double altura = Pol(AlturaEtiqueta);
    const int colunas = NumeroColunaPagina;
    const double larguraColuna = (pagina.width() - espaco * (colunas - 1)) / colunas;
    // The model's rows, as many as fit below the top margin.
    const int linhas = std::max(1, std::min(NumeroEtiquetaPagina / colunas,
                                            int(std::floor((pagina.height() - topo) / altura + 1e-9))));
    const int porPagina = linhas * colunas;
    const double largura = (pagina.width() - espaco) / colunas - 0.4;
    int indice = 0;
    for (Dados->First(); !Dados->Eof(); Dados->Next(), ++indice) {
        const int posicao = indice % porPagina;
        if (indice > 0 && posicao == 0)
            dispositivo.newPage();
        const bool porLinha = OrdemDeImpressao == QLatin1String("CL");
        const int linha = porLinha ? posicao / colunas : posicao % linhas;
        const int coluna = porLinha ? posicao % colunas : posicao / linhas;
        const QPointF canto(esquerda + coluna * (larguraColuna + espaco), topo + linha * altura);
        DesenhaEtiqueta(pintor, dpi, canto, largura);
    }
}

void TEtiquetaRave::DesenhaEtiqueta(QPainter& pintor, double dpi, const QPointF& canto, double largura)
{
    const double altura = Pol(AlturaEtiqueta);
    QFont fonte(fonteEtiqueta);
    fonte.setPointSizeF(tamanhoFonteEtiqueta);
    pintor.setFont(fonte);
    pintor.setPen(Qt::black);
    double esquerda = 0.2;
    double topo = 0.01;
    for (const QString& campo : Campos) {
        TRetPosicaoLayOut posicao;
        TEtiquetaData::FindLayoutPosition(Posicoes, campo, posicao);
        if (altura <= topo)
            break;
        if (posicao.Campo.compare(campo, Qt::CaseInsensitive) == 0) {
            esquerda = posicao.Coluna.toInt() / PixelsPorPolegada;
            topo = posicao.Linha.toInt() / PixelsPorPolegada;
        }
        TKxField* field = Dados->FindField(campo);
        const QString valor = field ? field->AsString() : QString();
        const QPointF origem((canto.x() + esquerda) * dpi, (canto.y() + topo) * dpi);
        if (Barra(campo)) {
            double alturaBarra = kAlturaBarra;
            double modulo = kModulo;
            if (posicao.Campo.compare(campo, Qt::CaseInsensitive) == 0) {
                if (posicao.Altura.toInt() != kAlturaBarraPadrao)
                    alturaBarra = posicao.Altura.toInt() / PixelsPorPolegada;
                if (posicao.Largura.toInt() != kLarguraBarraPadrao)
                    modulo = posicao.Largura.toInt() / PixelsPorPolegada / 100.0;
            }
            TCodigoBarras::Desenha(pintor, origem, modulo * dpi, alturaBarra * dpi, TipoCodigoBarra, valor);
            topo += alturaBarra;
        } else {
            const QRectF area(origem, QSizeF(std::max(0.0, largura) * dpi, 0.2 * dpi));
            pintor.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                            QFontMetricsF(fonte, pintor.device()).elidedText(valor, Qt::ElideRight, area.width()));
        }
        esquerda = 0.2;
        topo += 0.2;
    }
}

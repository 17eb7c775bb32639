/*
 * Turns a label model into a report and renders it. Pagina gives the page in inches. Valida
 * refuses models that cannot be laid out. Relatorio calls Valida, then builds one page whose
 * detail band repeats a label per data row and places each field as a text or a bar code. GeraPdf
 * and Desenha both rebuild that report before output. Model sizes are in centimetres, and Pol
 * turns them into inches. The report works in millimetres, so every inch value is multiplied by
 * kMmPorPolegada when handed over.
 */
#include "etiquetarave.h"

#include "codigobarras.h"
#include "etiquetadata.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "relatorio.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace etiquetarave {

double Pol(double cm) { return cm / 2.54; }

constexpr double kMmPorPolegada = 25.4;

QRectF Mm(double esquerda, double topo, double largura, double altura)
{
    return QRectF(esquerda * kMmPorPolegada, topo * kMmPorPolegada, largura * kMmPorPolegada, altura * kMmPorPolegada);
}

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
    // Named papers ignore the model's width, height and margins. A custom paper is its size less
    // both margins, e.g. 10 cm wide with 0.5 cm margins gives 3.94 - 0.39 ≈ 3.54 inches.
    if (TamanhoPapel == QLatin1String("A4"))
        pagina = QPageSize(QPageSize::A4).size(QPageSize::Inch);
    else if (TamanhoPapel == QLatin1String("CARTA"))
        pagina = QPageSize(QPageSize::Letter).size(QPageSize::Inch);
    else
        pagina = QSizeF(Pol(LarguraPagina) - (Pol(MargemDireita) + Pol(MargemEsquerda)),
                        Pol(AlturaPagina) - (Pol(MargemInferior) + Pol(MargemSuperior)));
    // Any orientation other than "RETRATO", including an empty one, swaps width and height.
    if (OrientacaoPapel.toUpper() != QLatin1String("RETRATO"))
        pagina.transpose();
    return pagina;
}

void TEtiquetaRave::Valida() const
{
    // The model's name is the key without its prefix, used only in the refusal messages.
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
    // Each bar-code field is checked, so one unknown symbology refuses the whole configuration
    // before anything is built.
    for (const QString& campo : Campos)
        if (Barra(campo) && !TCodigoBarras::Conhecida(TipoCodigoBarra))
            throw EKxError(QStringLiteral("-A configuração de etiqueta \"%1\" imprime o código de barras \"%2\" sem o "
                                          "tipo do código de barras.")
                               .arg(NomeConfiguracao, campo));
}

std::unique_ptr<TRelatorio> TEtiquetaRave::Relatorio() const
{
    Valida();
    auto relatorio = std::make_unique<TRelatorio>(NomeConfiguracao);
    relatorio->Titulo = QStringLiteral("Etiquetas");
    relatorio->Visao().Nome = QStringLiteral("Etiquetas");
    relatorio->Visao().Dados = Dados;

    const QSizeF pagina = Pagina();
    const double espaco = Pol(LarguraEntreColunas);
    const int colunas = NumeroColunaPagina;
    const double altura = Pol(AlturaEtiqueta);
    TRelatorioPagina* folha = relatorio->AdicionaPagina(QStringLiteral("Etiquetas"));
    folha->Papel = TRelatorioPapel::Personalizado;
    folha->TamanhoPersonalizado = pagina * kMmPorPolegada;
    // Only the left and top margins are applied; the page size already excludes the right and
    // bottom ones.
    folha->Margens = QMarginsF(Pol(MargemEsquerda) * kMmPorPolegada, Pol(MargemSuperior) * kMmPorPolegada, 0, 0);

    TRelatorioBanda* banda =
        folha->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Etiqueta"), altura * kMmPorPolegada);
    banda->Colunas = colunas;
    banda->EspacoColunas = espaco * kMmPorPolegada;
    // E.g. a 4-inch page, 2 columns and a 0.2-inch gap give (4 - 0.2) / 2 = 1.9 inches, or 48.26
    // mm, per column.
    banda->LarguraColuna = (pagina.width() - espaco * (colunas - 1)) / colunas * kMmPorPolegada;
    banda->PorLinha = OrdemDeImpressao == QLatin1String("CL");
    // Rows per page are labels per page divided by columns, rounded down and never below 1, e.g.
    // 10 labels in 3 columns give 3 rows.
    banda->MaxLinhas = std::max(1, NumeroEtiquetaPagina / colunas);

    QFont fonte(fonteEtiqueta);
    fonte.setPointSizeF(tamanhoFonteEtiqueta);
    // The field width subtracts a single gap whatever the column count, then 0.4 inch of side
    // room. For the example above that is (4 - 0.2) / 2 - 0.4 = 1.5 inches.
    const double largura = std::max(0.0, (pagina.width() - espaco) / colunas - 0.4);
    double esquerda = 0.2;
    double topo = 0.01;
    for (const QString& campo : Campos) {
        TRetPosicaoLayOut posicao;
        TEtiquetaData::FindLayoutPosition(Posicoes, campo, posicao);
        // The check uses the top reached by the previous field, so once the stack passes the
        // label's height no later field is placed, even one the editor positioned.
        if (altura <= topo)
            break;
        // FindLayoutPosition fills posicao for some field; only a name match means this field was
        // placed, otherwise it keeps the stacked position.
        const bool posicionado = posicao.Campo.compare(campo, Qt::CaseInsensitive) == 0;
        if (posicionado) {
            esquerda = posicao.Coluna.toInt() / PixelsPorPolegada;
            topo = posicao.Linha.toInt() / PixelsPorPolegada;
        }
        // A field the data lacks prints nothing.
        const bool existe = Dados && Dados->FindField(campo);
        if (Barra(campo)) {
            double alturaBarra = kAlturaBarra;
            double modulo = kModulo;
            if (posicionado) {
                // The editor's default size means "not resized", so the bar code keeps its own
                // 0.4-inch height and 0.01-inch module. For example, a width of 200 px gives 200 /
                // 96 / 100 ≈ 0.021 inch per module.
                if (posicao.Altura.toInt() != kAlturaBarraPadrao)
                    alturaBarra = posicao.Altura.toInt() / PixelsPorPolegada;
                if (posicao.Largura.toInt() != kLarguraBarraPadrao)
                    modulo = posicao.Largura.toInt() / PixelsPorPolegada / 100.0;
            }
            if (existe)
                banda->CodigoBarras(campo, Mm(esquerda, topo, largura, alturaBarra), campo,
                                    TipoCodigoBarra, modulo * kMmPorPolegada);
            // A bar code always takes its height in the stack, even when the data lacks it, so the
            // fields below keep their places.
            topo += alturaBarra;
        } else if (existe) {
            TRelatorioControle* texto = banda->Dado(campo, Mm(esquerda, topo, largura, 0.2),
                                                    campo, Qt::AlignLeft | Qt::AlignTop);
            texto->Fonte = fonte;
            texto->Reticencias = true;
        }
        // Each field after a positioned one starts again at the left, 0.2 inch below the previous
        // field's top (0.01, 0.21, 0.41 …).
        esquerda = 0.2;
        topo += 0.2;
    }
    return relatorio;
}

void TEtiquetaRave::GeraPdf(const QString& arquivo)
{
    Relatorio()->GeraPDF(arquivo);
}

void TEtiquetaRave::Desenha(QPainter& pintor, QPagedPaintDevice& dispositivo)
{
    const TRelatorioDocumento documento = Relatorio()->Gera();
    for (int i = 0; i < documento.FolhaCount(); ++i) {
        if (i > 0)
            dispositivo.newPage();
        // The scale is device pixels per millimetre, e.g. 300 dpi / 25.4 ≈ 11.81. A new page is
        // started only between sheets, never before the first.
        documento.DesenhaFolha(pintor, i, dispositivo.logicalDpiX() / kMmPorPolegada,
                               dispositivo.logicalDpiY() / kMmPorPolegada);
    }
}

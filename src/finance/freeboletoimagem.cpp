/*
 * Draws bank slips onto the standard three-copy form and keeps the list of slips that the preview
 * browses. DesenhaBoleto takes the slip at m_indice and runs its bank's GerarDados. DesenhaDados
 * then paints a blank form from FormularioEmBranco, fills each copy through PreencheCopia, writes
 * the typed line, and draws the bar code that CodificaBarras and DesenhaCodigoBarras make from the
 * generated digits. Visualizar and SalvarImagem set m_indice before they hand off, so the current
 * slip moves as a side effect. The preview callable is a single static shared by every instance
 * and swapped through SetVisualizador.
 */
#include "freeboletoimagem.h"

#include "freeboleto.h"
#include "freeboletolist.h"
#include "kxexception.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QSaveFile>

namespace {

// A function-local static, built on first use, so every TFreeBoletoImagem in the program sees the
// same preview callable.
TFreeBoletoImagem::TVisualizador& Visualizador()
{
    static TFreeBoletoImagem::TVisualizador visualizador;
    return visualizador;
}

// 96 dots per inch, so that a point size gives the pixels the form's
// positions were measured with.
constexpr int PontosPorMetro = 3780;

QFont Fonte(double pontos, bool negrito)
{
    // The sans-serif style hint lets Qt pick a similar face when Arial is not installed, which
    // keeps text widths close to those the positions were measured with.
    QFont fonte(QStringLiteral("Arial"));
    fonte.setStyleHint(QFont::SansSerif);
    fonte.setPointSizeF(pontos);
    fonte.setBold(negrito);
    return fonte;
}

// Text with the top left of its line at (x, y), as the form's positions are given.
void Escreve(QPainter& p, int x, int y, const QString& texto, int largura = TFreeBoletoImagem::Largura)
{
    // The box is 60 pixels high and `largura` wide. TextSingleLine keeps a line break in the text
    // from wrapping it, and a narrower width, as Caixa passes, keeps a caption inside its box.
    p.drawText(QRect(x, y, largura, 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texto);
}

QString Data(const QDate& data)
{
    // An invalid QDate, as a slip with no date set holds, gives an empty text, so that field
    // prints blank.
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The amount as the system writes currency: "R$ 1.234,50".
QString Moeda(const TKxDecimal& valor)
{
    // Formats the absolute cent count and adds the sign at the end. For example, 1234.5 becomes
    // 123450 units: the integer part "1234" gets a dot at position 1, giving "R$ 1.234,50".
    const TKxDecimal centavos = valor.Rescaled(2);
    const qint64 unidades = centavos.Units() < 0 ? -centavos.Units() : centavos.Units();
    QString inteiro = QString::number(unidades / 100);
    // Dots are inserted from the right every three digits while a digit stays to their left:
    // "1234567" becomes "1.234.567".
    for (int i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, QLatin1Char('.'));
    const QString texto = QStringLiteral("R$ ") + inteiro + QLatin1Char(',')
                          + QStringLiteral("%1").arg(unidades % 100, 2, 10, QLatin1Char('0'));
    return centavos.Units() < 0 ? QLatin1Char('-') + texto : texto;
}

// A box of the form: its frame and its caption in small letters at the top.
void Caixa(QPainter& p, int x1, int y1, int x2, int y2, const QString& legenda)
{
    // Only the frame is drawn, because the callers set Qt::NoBrush and so the box is not filled.
    p.drawRect(x1, y1, x2 - x1, y2 - y1);
    if (legenda.isEmpty())
        return;
    // The caption font is set only when there is a caption. With an empty one the painter keeps
    // whatever font was set before.
    p.setFont(Fonte(5.5, false));
    Escreve(p, x1 + 2, y1 + 1, legenda, x2 - x1 - 3);
}

void LinhaDeCorte(QPainter& p, int y)
{
    QPen tracejada(Qt::black);
    tracejada.setStyle(Qt::DashLine);
    // Dashed only for the cut line; the solid pen is restored so later boxes are not dashed.
    p.setPen(tracejada);
    p.drawLine(4, y, TFreeBoletoImagem::Largura - 5, y);
    p.setPen(QPen(Qt::black));
}

// One copy of the form with its top at a.
void Copia(QPainter& p, int a, const QString& titulo)
{
    // `direita` is the form's right edge, and `coluna` splits the left fields from the right-hand
    // column of due date, numbers and values.
    constexpr int direita = 693;
    constexpr int coluna = 540;
    // Header strip: the bank's name, its code, then free space.
    p.drawLine(140, a + 4, 140, a + 30);
    p.drawLine(212, a + 4, 212, a + 30);
    // A 2-pixel rule under the header strip, where the first row of boxes starts at a+32.
    p.fillRect(4, a + 30, direita - 4, 2, Qt::black);
    if (!titulo.isEmpty()) {
        p.setFont(Fonte(8, true));
        p.drawText(QRect(220, a + 10, direita - 222, 20), Qt::AlignRight | Qt::AlignTop, titulo);
    }
    Caixa(p, 4, a + 32, coluna, a + 61, QStringLiteral("Local do Pagamento"));
    Caixa(p, coluna, a + 32, direita, a + 61, QStringLiteral("Vencimento"));
    Caixa(p, 4, a + 61, coluna, a + 90, QStringLiteral("Cedente"));
    Caixa(p, coluna, a + 61, direita, a + 90, QStringLiteral("Agência / Código do Cedente"));
    Caixa(p, 4, a + 90, 118, a + 119, QStringLiteral("Data do Documento"));
    Caixa(p, 118, a + 90, 242, a + 119, QStringLiteral("No. do Documento"));
    Caixa(p, 242, a + 90, 344, a + 119, QStringLiteral("Espécie Doc."));
    Caixa(p, 344, a + 90, 444, a + 119, QStringLiteral("Aceite"));
    Caixa(p, 444, a + 90, coluna, a + 119, QStringLiteral("Data do Processamento"));
    Caixa(p, coluna, a + 90, direita, a + 119, QStringLiteral("Nosso Número"));
    Caixa(p, 4, a + 119, 116, a + 148, QStringLiteral("Uso do Banco"));
    Caixa(p, 116, a + 119, 193, a + 148, QStringLiteral("Carteira"));
    Caixa(p, 193, a + 119, 270, a + 148, QStringLiteral("Espécie"));
    Caixa(p, 270, a + 119, 400, a + 148, QStringLiteral("Quantidade"));
    Caixa(p, 400, a + 119, coluna, a + 148, QStringLiteral("Valor"));
    Caixa(p, coluna, a + 119, direita, a + 148, QStringLiteral("Valor do Documento"));
    Caixa(p, 4, a + 148, coluna, a + 232, QStringLiteral("Instruções (Texto de responsabilidade do cedente)"));
    Caixa(p, coluna, a + 148, direita, a + 176, QStringLiteral("(-) Desconto / Abatimento"));
    Caixa(p, coluna, a + 176, direita, a + 204, QStringLiteral("(+) Mora / Multa"));
    Caixa(p, coluna, a + 204, direita, a + 232, QStringLiteral("(=) Valor Cobrado"));
    // The payer and guarantor boxes pass no caption, so their captions are written separately.
    // Each needs its own setFont because Caixa sets no font for an empty caption.
    Caixa(p, 4, a + 232, direita, a + 288, QString());
    p.setFont(Fonte(5.5, false));
    Escreve(p, 6, a + 234, QStringLiteral("Sacado"));
    Caixa(p, 4, a + 288, direita, a + 300, QString());
    p.setFont(Fonte(5.5, false));
    Escreve(p, 6, a + 289, QStringLiteral("Sacador / Avalista"));
}

// The values of one copy, at the positions of the form.
void PreencheCopia(QPainter& p, int a, const TFreeBoleto& b, const TDadosGerados& dados)
{
    // The bank name is clipped to 134 pixels so that a long name stops before the separator at
    // x=140. save/restore removes the clip before the code is written at 146.
    p.setFont(Fonte(15, true));
    p.save();
    p.setClipRect(5, a, 134, 30);
    Escreve(p, 7, a + 5, dados.NomeBanco);
    p.restore();
    Escreve(p, 146, a + 5, dados.CodigoBancoComDigito);

    p.setFont(Fonte(10, true));
    Escreve(p, 10, a + 44, b.LocalPagamento);
    Escreve(p, 6, a + 73, b.Cedente.Nome);
    Escreve(p, 600, a + 42, Data(b.Vencimento));
    Escreve(p, 546, a + 73, dados.AgenciaCodigoCedente);
    Escreve(p, 546, a + 102, dados.NumeroBancario);
    Escreve(p, 546, a + 132, Moeda(b.Valor));
    Escreve(p, 10, a + 103, Data(b.DataDocumento));
    Escreve(p, 448, a + 103, Data(b.DataProcessamento));
    Escreve(p, 122, a + 103, b.Documento);
    Escreve(p, 246, a + 103, b.EspecieDoc);
    Escreve(p, 348, a + 103, b.Aceite);
    Escreve(p, 120, a + 132, b.Carteira);
    // Lines are 13 pixels apart from a+163, so the instructions box, which ends at a+232, holds
    // about five.
    for (int i = 0; i < b.Instrucoes.size(); ++i)
        Escreve(p, 6, a + 163 + 13 * i, b.Instrucoes.at(i));
    Escreve(p, 197, a + 132, b.Especie);
    Escreve(p, 60, a + 237, b.Sacado.Nome + QStringLiteral("     ") + b.Sacado.CNPJ_CPF);
    Escreve(p, 60, a + 249, b.Sacado.Endereco);
    Escreve(p, 60, a + 261, b.Sacado.Bairro);
    Escreve(p, 60, a + 273, TFreeBoletoImagem::LinhaCidade(b.Sacado));
}

// Indexed by a digit's value, each entry gives its five elements, with "1" for wide and "0" for
// narrow, as CodificaBarras reads them.
const char* const Elementos[10] = {"00110", "10001", "01001", "11000", "00101",
                                   "10100", "01100", "00011", "10010", "01010"};

}  // namespace

TFreeBoletoImagem::TFreeBoletoImagem(QObject* owner, bool destruirBoletos)
    : QObject(owner), m_destruirBoletos(destruirBoletos),
      m_boletos(std::make_unique<TFreeBoletoList>(destruirBoletos))
{
}

TFreeBoletoImagem::~TFreeBoletoImagem() = default;

void TFreeBoletoImagem::SetDestruirBoletos(bool destruir)
{
    // Replacing the unique_ptr destroys the old list, freeing its slips when that list owned them.
    // The index goes back to -1 so BoletoAtual gives null.
    m_boletos = std::make_unique<TFreeBoletoList>(destruir);
    m_destruirBoletos = destruir;
    m_indice = -1;
}

TFreeBoleto* TFreeBoletoImagem::BoletoAtual() const
{
    if (m_indice < 0 || m_indice >= m_boletos->Count())
        return nullptr;
    return m_boletos->Items(m_indice);
}

TFreeBoletoImagem::TVisualizador TFreeBoletoImagem::SetVisualizador(TVisualizador visualizador)
{
    // The old callable is moved out before the new one is stored, and it is returned so a caller
    // can put it back.
    TVisualizador anterior = std::move(Visualizador());
    Visualizador() = std::move(visualizador);
    return anterior;
}

const QImage& TFreeBoletoImagem::DesenhaBoleto()
{
    TFreeBoleto* boleto = BoletoAtual();
    if (!boleto)
        throw EKxError(QStringLiteral("Índice fora da faixa!"));
    // GerarDados may throw. m_imagem is assigned only after it succeeds, so a refused slip leaves
    // the previous picture in place.
    boleto->GerarDados();
    m_imagem = DesenhaDados(*boleto, boleto->DadosGerados());
    return m_imagem;
}

void TFreeBoletoImagem::Visualizar()
{
    if (m_boletos->Count() == 0)
        throw EKxError(QStringLiteral("Não há boletos na lista!"));
    if (!Visualizador())
        throw EKxError(QStringLiteral("-A visualização de boletos não está disponível nesta execução do programa."));
    // The preview always opens on the first slip, whatever index was selected before.
    m_indice = 0;
    Visualizador()(*this);
}

void TFreeBoletoImagem::SalvarImagem(const QString& arquivo, int indice)
{
    if (arquivo.isEmpty())
        throw EKxError(QStringLiteral("Especifique o arquivo para gravação!"));
    if (indice < 0 || indice >= m_boletos->Count())
        throw EKxError(QStringLiteral("Índice fora da faixa!"));
    // The chosen index stays current after the save, and the picture stays in Imagem.
    m_indice = indice;
    GravaJpeg(DesenhaBoleto(), arquivo);
}

QImage TFreeBoletoImagem::FormularioEmBranco()
{
    QImage imagem(Largura, Altura, QImage::Format_RGB32);
    // The dots-per-meter value makes point-sized fonts render at the pixel sizes the positions
    // assume.
    imagem.setDotsPerMeterX(PontosPorMetro);
    imagem.setDotsPerMeterY(PontosPorMetro);
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    p.setPen(QPen(Qt::black));
    p.setBrush(Qt::NoBrush);
    Copia(p, Copias[0], QStringLiteral("Recibo do Sacado"));
    // The cut lines sit in the gaps between the copies at offsets 0, 348 and 699, and the last one
    // is under the bar code.
    LinhaDeCorte(p, 342);
    Copia(p, Copias[1], QStringLiteral("Ficha de Caixa"));
    LinhaDeCorte(p, 693);
    // The bottom copy's header carries the typed line; its title goes beside the bar code.
    Copia(p, Copias[2], QString());
    p.setFont(Fonte(6, false));
    Escreve(p, 470, BarrasY + 2, QStringLiteral("Autenticação Mecânica"));
    p.setFont(Fonte(8, true));
    Escreve(p, 470, BarrasY + 16, QStringLiteral("Ficha de Compensação"));
    LinhaDeCorte(p, 1064);
    p.setFont(Fonte(6, false));
    p.drawText(QRect(4, 1065, Largura - 9, 10), Qt::AlignRight | Qt::AlignTop, QStringLiteral("Cortar aqui"));
    return imagem;
}

QImage TFreeBoletoImagem::DesenhaDados(const TFreeBoleto& boleto, const TDadosGerados& dados)
{
    QImage imagem = FormularioEmBranco();
    QPainter p(&imagem);
    p.setPen(QPen(Qt::black));
    p.setBrush(Qt::NoBrush);
    // The same values are written into all three copies at each one's vertical offset.
    for (int a : Copias)
        PreencheCopia(p, a, boleto, dados);
    p.setFont(Fonte(12, true));
    // The typed line goes in the bottom copy's header at 699+9, to the right of the bank-code
    // separator at x=212.
    Escreve(p, 220, 708, dados.LinhaDigitavel);
    // A code holding a non-digit gives "Erro" and then a null picture, so the slip is drawn
    // without bars instead of failing.
    const QImage barras = DesenhaCodigoBarras(CodificaBarras(dados.CodigoBarras));
    if (!barras.isNull())
        p.drawImage(BarrasX, BarrasY, barras);
    return imagem;
}

QString TFreeBoletoImagem::CodificaBarras(const QString& codigo)
{
    QString digitos = codigo;
    for (const QChar c : digitos)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("Erro");
    // Digits are read in pairs, so an odd-length code gets a leading zero. An empty code gives
    // only the start and stop, "0000100".
    if (digitos.size() % 2 != 0)
        digitos.prepend(QLatin1Char('0'));
    QString resultado = QStringLiteral("0000");
    for (int i = 0; i + 1 < digitos.size(); i += 2) {
        // In each pair, the first digit sets the widths of five bars and the second the widths of
        // the five spaces between them, interleaved.
        const char* barras = Elementos[digitos.at(i).digitValue()];
        const char* espacos = Elementos[digitos.at(i + 1).digitValue()];
        for (int k = 0; k < 5; ++k) {
            resultado += QLatin1Char(barras[k]);
            resultado += QLatin1Char(espacos[k]);
        }
    }
    return resultado + QStringLiteral("100");
}

QImage TFreeBoletoImagem::DesenhaCodigoBarras(const QString& elementos)
{
    if (elementos == QLatin1String("Erro"))
        return QImage();
    int largura = 0;
    for (const QChar e : elementos)
        largura += e == QLatin1Char('1') ? 3 : 1;
    if (largura == 0)
        return QImage();
    QImage imagem(largura, BarrasAltura, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    int x = 0;
    for (int k = 0; k < elementos.size(); ++k) {
        const int w = elementos.at(k) == QLatin1Char('1') ? 3 : 1;
        // Even elements are bars painted black and odd ones are spaces left white, so the start
        // pattern begins with a bar.
        if (k % 2 == 0)
            p.fillRect(x, 0, w, BarrasAltura, Qt::black);
        x += w;
    }
    return imagem;
}

QString TFreeBoletoImagem::LinhaCidade(const TSacado& sacado)
{
    // Each separator follows only a non-empty part. Cep "01000-000", an empty Cidade and Estado
    // "SP" give "01000-000 - SP".
    QString linha = sacado.Cep;
    if (!sacado.Cep.isEmpty())
        linha += QStringLiteral(" - ");
    linha += sacado.Cidade;
    if (!sacado.Cidade.isEmpty())
        linha += QStringLiteral(" - ");
    return linha + sacado.Estado;
}

void TFreeBoletoImagem::GravaJpeg(const QImage& imagem, const QString& arquivo)
{
    if (arquivo.isEmpty())
        throw EKxError(QStringLiteral("Especifique o arquivo para gravação!"));
    // QSaveFile writes to a temporary file and renames it on commit. Any throw before commit
    // discards that file and leaves an existing target untouched.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, saida.errorString()));
    if (!imagem.save(&saida, "JPG", 75))
        throw EKxError(QStringLiteral("Não foi possível gravar a imagem do boleto em \"%1\".").arg(arquivo));
    if (!saida.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, saida.errorString()));
}

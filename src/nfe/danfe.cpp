/*
 * Draws the DANFE (the printed companion of an NF-e) from the note's XML, on a printer, into a PDF
 * file, or as a page image. CarregaXml reads the XML once into three stores. The first is a flat
 * map of slash-joined element paths below infNFe, or prefixed "infProt/" for the authorisation
 * protocol. The other two are a list of items and a list of duplicates. Desenha draws one page in
 * millimetres through the TPincel helper, and PrimeiroItemDaPagina decides which items start each
 * page. Paginas, Imprime, ExportaPdf and Imagem all go through that one pagination. CarregaXml
 * must succeed before Imprime or Imagem, which throw otherwise.
 */
#include "danfe.h"

#include "codigobarras.h"
#include "empresadao.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxvalues.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace danfedesenho {

// Millimetres of the sheet and of its margin.
constexpr double Margem = 5.0;
// Heights in mm of the receipt strip, header block, one row of boxes, a section title, the
// additional-data block and the item table's header. PrimeiroItemDaPagina adds up the same
// constants that Desenha advances by, so a change here moves the drawing and the page breaks
// together.
constexpr double AlturaCanhoto = 17.0;
constexpr double AlturaCabecalho = 34.0;
constexpr double AlturaLinha = 7.0;
constexpr double AlturaTitulo = 3.6;
constexpr double AlturaAdicionais = 30.0;
constexpr double AlturaCabecalhoItens = 6.0;

// "1234.5" -> "1.234,50": the XML's decimal at `casas` places, or, with
// `minimo`, at its own places with trailing zeros trimmed down to `minimo`.
QString Numero(const QString& texto, int casas, int minimo = -1)
{
    // Blank input gives an empty string, and text that doesn't parse as a decimal is returned
    // unchanged.
    if (texto.trimmed().isEmpty())
        return QString();
    TKxDecimal valor;
    if (!TKxDecimal::TryParse(texto.trimmed(), &valor))
        return texto;
    // With `minimo`, the places become the larger of the value's own scale and `minimo`. For
    // example, "2.5000" with minimo 2 is kept at 4 places and then trimmed below to "2.50".
    if (minimo >= 0) {
        casas = std::max(valor.Scale(), minimo);
    }
    QString bruto = valor.Rescaled(casas).ToString();
    // Trailing zeros are dropped only while more than `minimo` fraction digits remain. A bare
    // point is then removed too, so "3.000" with minimo 0 becomes "3".
    if (minimo >= 0 && bruto.contains(QLatin1Char('.'))) {
        while (bruto.endsWith(QLatin1Char('0')) && bruto.size() - bruto.indexOf(QLatin1Char('.')) - 1 > minimo)
            bruto.chop(1);
        if (bruto.endsWith(QLatin1Char('.')))
            bruto.chop(1);
    }
    // The sign is taken off so the grouping below counts digits only, and it is put back at the
    // end.
    const bool negativo = bruto.startsWith(QLatin1Char('-'));
    if (negativo)
        bruto.remove(0, 1);
    const int ponto = bruto.indexOf(QLatin1Char('.'));
    QString inteiro = ponto < 0 ? bruto : bruto.left(ponto);
    const QString fracao = ponto < 0 ? QString() : bruto.mid(ponto + 1);
    // A thousands dot is inserted every three digits from the right. For "1234567", i=4 gives
    // "1234.567" and then i=1 gives "1.234.567".
    for (int i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, QLatin1Char('.'));
    QString resultado = inteiro;
    // The fraction is joined with a comma. A value at 0 places, or one trimmed to none, gets no
    // comma.
    if (!fracao.isEmpty())
        resultado += QLatin1Char(',') + fracao;
    return negativo ? QLatin1Char('-') + resultado : resultado;
}

// Fourteen characters are laid out as a CNPJ, so "11222333000144" becomes "11.222.333/0001-44".
// Eleven are laid out as a CPF, so "11122233344" becomes "111.222.333-44". Any other length,
// already formatted text included, is returned as it is.
QString Documento(const QString& numero)
{
    if (numero.size() == 14)
        return numero.left(2) + '.' + numero.mid(2, 3) + '.' + numero.mid(5, 3) + '/' + numero.mid(8, 4) + '-' + numero.mid(12);
    if (numero.size() == 11)
        return numero.left(3) + '.' + numero.mid(3, 3) + '.' + numero.mid(6, 3) + '-' + numero.mid(9);
    return numero;
}

// Eight characters become "01001-000" style; anything else is returned as given.
QString Cep(const QString& cep)
{
    return cep.size() == 8 ? cep.left(5) + '-' + cep.mid(5) : cep;
}

// The date of an XML date or date-time, as dd/mm/yyyy.
QString Data(const QString& texto)
{
    // Only the first ten characters are parsed, so a date-time with time and offset still yields
    // its date. Anything invalid gives an empty string.
    const QDate data = QDate::fromString(texto.left(10), Qt::ISODate);
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Characters 11 to 18 of an ISO date-time are its hh:mm:ss, and any offset after them is ignored.
// Shorter text gives an empty string.
QString Hora(const QString& texto)
{
    return texto.size() >= 19 ? texto.mid(11, 8) : QString();
}

// Drawing on a device whose unit is the pixel; positions are given in mm.
class TPincel {
public:
    // `f` is pixels per millimetre, and every millimetre position passes through R to become
    // device pixels.
    TPincel(QPainter& painter, double pixelsPorMm) : p(painter), f(pixelsPorMm) {}

    QRectF R(double x, double y, double w, double h) const { return QRectF(x * f, y * f, w * f, h * f); }

    // Points become pixels as points × f × 25.4 / 72. At 600 dpi f ≈ 23.62, so 8 pt ≈ 66.7,
    // rounded to 67 px. The size never falls below 1 px.
    QFont Fonte(double pontos, bool negrito = false) const
    {
        QFont fonte(QStringLiteral("DejaVu Sans"));
        fonte.setStyleHint(QFont::SansSerif);
        // Pixel sizes follow the device; points would follow the screen.
        fonte.setPixelSize(std::max(1, qRound(pontos * f * 25.4 / 72.0)));
        fonte.setBold(negrito);
        return fonte;
    }

    // The frame line is 0.2 mm wide but never thinner than one device pixel.
    void Moldura(double x, double y, double w, double h) const
    {
        p.setPen(QPen(Qt::black, std::max(1.0, 0.2 * f)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(R(x, y, w, h));
    }

    // A labelled box: the caption small at the top, the value below it.
    void Caixa(double x, double y, double w, double h, const QString& rotulo, const QString& valor,
               Qt::Alignment alinhamento = Qt::AlignLeft, double pontos = 8, bool negrito = false) const
    {
        // The caption takes a 2.4 mm strip at the top in 5 pt. The value is centred vertically in
        // the height that remains.
        Moldura(x, y, w, h);
        p.setFont(Fonte(5));
        p.drawText(R(x + 0.7, y + 0.3, w - 1.4, 2.4), Qt::AlignLeft | Qt::AlignTop, rotulo);
        p.setFont(Fonte(pontos, negrito));
        p.drawText(R(x + 0.7, y + 2.6, w - 1.4, h - 2.8), alinhamento | Qt::AlignVCenter, valor);
    }

    // The title is drawn left-aligned in a fixed 200 mm by AlturaTitulo rectangle.
    void Titulo(double x, double y, const QString& texto) const
    {
        p.setFont(Fonte(6, true));
        p.drawText(R(x, y, 200, AlturaTitulo), Qt::AlignLeft | Qt::AlignVCenter, texto);
    }

    // Text wraps at word boundaries inside the rectangle, and the alignment given is combined with
    // word wrap.
    void Texto(const QRectF& mm, const QString& texto, double pontos, bool negrito, Qt::Alignment alinhamento) const
    {
        p.setFont(Fonte(pontos, negrito));
        p.drawText(R(mm.x(), mm.y(), mm.width(), mm.height()), int(alinhamento) | Qt::TextWordWrap, texto);
    }

    // The painter and scale are public so free functions such as CodigoBarras, and Desenha's item
    // cells, draw on the device directly.
    QPainter& p;
    double f;
};

// The text broken into lines that fit `largura` mm. Measured at one fixed
// resolution, so every device breaks the lines and pages alike.
QStringList Quebra(const QString& texto, double pontos, double largura)
{
    // Widths are measured at 600 dpi (≈23.62 px/mm) whatever the target device. Only 95% of the
    // width counts as usable, which leaves slack for differences between measuring and rendering.
    constexpr double referencia = 600.0 / 25.4;
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setStyleHint(QFont::SansSerif);
    fonte.setPixelSize(std::max(1, qRound(pontos * referencia * 25.4 / 72.0)));
    const QFontMetricsF medida(fonte);
    const double limite = largura * referencia * 0.95;
    QStringList linhas;
    // Each '\n' paragraph is broken on its own. An empty paragraph still adds one empty line, so
    // even an empty text counts as one line.
    for (const QString& paragrafo : texto.split(QLatin1Char('\n'))) {
        QString linha;
        for (const QString& palavra : paragrafo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString tentativa = linha.isEmpty() ? palavra : linha + QLatin1Char(' ') + palavra;
            // A word is never split. A word wider than the limit starts a line and stays alone on
            // it.
            if (!linha.isEmpty() && medida.horizontalAdvance(tentativa) > limite) {
                linhas << linha;
                linha = palavra;
            } else {
                linha = tentativa;
            }
        }
        // The last line of every paragraph is kept, even when it is empty.
        linhas << linha;
    }
    return linhas;
}

// The largest size up to `pontos` at which the text fits `largura` mm in one line.
double PontosQueCabem(const QString& texto, double pontos, double largura, bool negrito)
{
    // The size steps down by 0.25 pt until the text fits 92% of the width. The loop stops once the
    // size is 4 or less, so a text that never fits comes back at that floor, and a start at or
    // below 4 is returned unchanged.
    constexpr double referencia = 600.0 / 25.4;
    for (; pontos > 4; pontos -= 0.25) {
        QFont fonte(QStringLiteral("DejaVu Sans"));
        fonte.setStyleHint(QFont::SansSerif);
        fonte.setBold(negrito);
        fonte.setPixelSize(std::max(1, qRound(pontos * referencia * 25.4 / 72.0)));
        if (QFontMetricsF(fonte).horizontalAdvance(texto) <= largura * referencia * 0.92)
            break;
    }
    return pontos;
}

// Points become mm (× 25.4/72) with 25% leading. At 6 pt that is 6 × 0.3528 × 1.25 ≈ 2.65 mm per
// line.
double AlturaLinhaTexto(double pontos)
{
    return pontos * 25.4 / 72.0 * 1.25;
}

// The Code 128 of the key, bars scaled into the rectangle (mm).
void CodigoBarras(const TPincel& pincel, const QString& chave, const QRectF& mm)
{
    // The millimetre rectangle is turned into pixels here and handed to TCodigoBarras with the key
    // as a CODE128 symbol.
    TCodigoBarras::DesenhaEm(pincel.p, pincel.R(mm.x(), mm.y(), mm.width(), mm.height()), QStringLiteral("CODE128"),
                             chave);
}

}  // namespace danfedesenho

TDanfe::TDanfe() = default;
TDanfe::~TDanfe() = default;

void TDanfe::CarregaXml(const QByteArray& xml)
{
    // All state is cleared first, so a reload keeps nothing from the previous note. If parsing
    // then throws, m_carregado stays false.
    m_campos.clear();
    m_itens.clear();
    m_duplicatas.clear();
    m_chave.clear();
    m_carregado = false;

    QXmlStreamReader leitor(xml);
    // Joined by '/', the path becomes a key such as "emit/enderEmit/xMun" or "infProt/nProt".
    // infNFe itself is never pushed.
    QStringList caminho;  // below infNFe, or "infProt/..."
    bool dentroNota = false;
    bool dentroProtocolo = false;
    bool achouNota = false;
    // Each pointer is set when its det or dup element opens and cleared when that element closes.
    // While one is set, the text inside is routed to it rather than to m_campos.
    TItem* item = nullptr;
    TDuplicata* duplicata = nullptr;
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.isStartElement()) {
            const QString nome = leitor.name().toString();
            // Outside both blocks only an opening infNFe or infProt matters. Wrapper and signature
            // elements are skipped, and their text is dropped because the path is empty.
            if (!dentroNota && !dentroProtocolo) {
                if (nome == QLatin1String("infNFe")) {
                    // A second infNFe ends the whole read, so nothing after it, including a later
                    // infProt, is kept.
                    if (achouNota)
                        break;  // one note per DANFE
                    dentroNota = achouNota = true;
                    caminho.clear();
                    const QString id = leitor.attributes().value(QLatin1String("Id")).toString();
                    // An Id of "NFe" followed by the key gives the key. Any other Id leaves it to
                    // the infProt fallback below.
                    if (id.startsWith(QLatin1String("NFe")))
                        m_chave = id.mid(3);
                } else if (nome == QLatin1String("infProt")) {
                    dentroProtocolo = true;
                    // The protocol path is seeded with "infProt" so its keys carry that prefix,
                    // and its closing tag is recognised at depth 1.
                    caminho = QStringList{QStringLiteral("infProt")};
                }
                continue;
            }
            caminho << nome;
            // A det directly under infNFe opens a new item, and a dup directly under cobr opens a
            // new duplicate.
            if (dentroNota && caminho.size() == 1 && nome == QLatin1String("det")) {
                m_itens.append(TItem());
                item = &m_itens.last();
            } else if (dentroNota && caminho.size() == 2 && caminho[0] == QLatin1String("cobr") && nome == QLatin1String("dup")) {
                m_duplicatas.append(TDuplicata());
                duplicata = &m_duplicatas.last();
            }
        } else if (leitor.isEndElement()) {
            // infNFe closes with an empty path and infProt with just "infProt", so both leave
            // their block here. End tags outside any block also land here and simply reset the
            // state.
            if (caminho.isEmpty() || (dentroProtocolo && caminho.size() == 1)) {
                dentroNota = dentroProtocolo = false;
                caminho.clear();
                continue;
            }
            const QString nome = caminho.takeLast();
            // An empty path after the pop means the det itself just closed.
            if (caminho.isEmpty() && nome == QLatin1String("det"))
                item = nullptr;
            if (caminho.size() == 1 && nome == QLatin1String("dup"))
                duplicata = nullptr;
        } else if (leitor.isCharacters() && !leitor.isWhitespace() && !caminho.isEmpty()) {
            const QString texto = leitor.text().toString();
            const QString nome = caminho.last();
            // Item fields sit at det/prod/X (depth 3) or det/imposto/ICMS|IPI/group/X (depth 5);
            // for the taxes only the third name is checked.
            if (item && caminho.first() == QLatin1String("det")) {
                if (caminho.size() == 3 && caminho[1] == QLatin1String("prod")) {
                    if (nome == QLatin1String("cProd")) item->cProd = texto;
                    else if (nome == QLatin1String("xProd")) item->xProd = texto;
                    else if (nome == QLatin1String("NCM")) item->NCM = texto;
                    else if (nome == QLatin1String("CFOP")) item->CFOP = texto;
                    else if (nome == QLatin1String("uCom")) item->uCom = texto;
                    else if (nome == QLatin1String("qCom")) item->qCom = texto;
                    else if (nome == QLatin1String("vUnCom")) item->vUnCom = texto;
                    else if (nome == QLatin1String("vProd")) item->vProd = texto;
                } else if (caminho.size() == 5 && caminho[2] == QLatin1String("ICMS")) {
                    // The origin is prepended and CST or CSOSN appended, so origin comes first
                    // whichever tag arrives first. For example, orig "0" and CST "00" give "000".
                    if (nome == QLatin1String("orig")) item->CST = texto + item->CST;
                    else if (nome == QLatin1String("CST") || nome == QLatin1String("CSOSN")) item->CST += texto;
                    else if (nome == QLatin1String("vBC")) item->vBC = texto;
                    else if (nome == QLatin1String("vICMS")) item->vICMS = texto;
                    else if (nome == QLatin1String("pICMS")) item->pICMS = texto;
                } else if (caminho.size() == 5 && caminho[2] == QLatin1String("IPI")) {
                    if (nome == QLatin1String("vIPI")) item->vIPI = texto;
                    else if (nome == QLatin1String("pIPI")) item->pIPI = texto;
                } else if (caminho.size() == 2 && nome == QLatin1String("infAdProd")) {
                    item->infAdProd = texto;
                }
                // Every text inside a det ends here, so item data never reaches m_campos.
                continue;
            }
            // Inside a dup, only cobr/dup/X texts are read into it.
            if (duplicata && caminho.size() == 3) {
                if (nome == QLatin1String("nDup")) duplicata->nDup = texto;
                else if (nome == QLatin1String("dVenc")) duplicata->dVenc = texto;
                else if (nome == QLatin1String("vDup")) duplicata->vDup = texto;
                continue;
            }
            // Repeated groups (volumes, references) keep their first occurrence.
            const QString chave = caminho.join(QLatin1Char('/'));
            if (!m_campos.contains(chave))
                m_campos.insert(chave, texto);
        }
    }
    // A malformed XML throws with the reader's message and line. m_campos may hold a partial read,
    // but m_carregado stays false.
    if (leitor.hasError())
        throw EKxError(QStringLiteral("-XML da NF-e inválido: %1 (linha %2).")
                           .arg(leitor.errorString())
                           .arg(leitor.lineNumber()));
    // An XML without any infNFe is rejected even if it has a protocol.
    if (!achouNota)
        throw EKxError(QStringLiteral("-O XML informado não contém uma NF-e."));
    // When the Id gave no key, the protocol's chNFe is used. If both are absent the key stays
    // empty.
    if (m_chave.isEmpty())
        m_chave = m_campos.value(QStringLiteral("infProt/chNFe"));
    m_carregado = true;
}

// A missing path yields an empty string, so its box is drawn blank.
QString TDanfe::Campo(const QString& caminho) const
{
    return m_campos.value(caminho);
}

// An absent tpEmis counts as normal issue. Any value other than "1" is contingency.
bool TDanfe::Contingencia() const
{
    const QString tpEmis = Campo(QStringLiteral("ide/tpEmis"));
    return !tpEmis.isEmpty() && tpEmis != QLatin1String("1");
}

// Only tpAmb "2" counts as the test environment.
bool TDanfe::Homologacao() const
{
    return Campo(QStringLiteral("ide/tpAmb")) == QLatin1String("2");
}

// A blank path or a failed load also clears any previous logo and returns false, so the header is
// then drawn without an image.
bool TDanfe::CarregaLogotipo(const QString& caminho)
{
    QImage imagem;
    if (caminho.trimmed().isEmpty() || !imagem.load(caminho)) {
        m_logotipo = QImage();
        return false;
    }
    m_logotipo = imagem;
    return true;
}

// The query is run for one company, and no row gives an empty path. The unique_ptr frees the
// dataset even if Open throws.
QString TDanfe::CaminhoLogotipoEmpresa(int pkEmpresa)
{
    std::unique_ptr<TKxDataSet> consulta(TKxDataSet::CreateQuery(TEmpresaDAO::SqlLogotipo()));
    consulta->SetParamByName(QStringLiteral("PK_EMPRESAS"), pkEmpresa);
    consulta->Open();
    return consulta->IsEmpty() ? QString() : consulta->Fields(0)->AsString().trimmed();
}

// The key is split into groups of four joined by spaces; 44 digits give 11 groups. A length not
// divisible by 4 leaves a shorter last group.
QString TDanfe::ChaveFormatada(const QString& chave)
{
    QStringList grupos;
    for (int i = 0; i < chave.size(); i += 4)
        grupos << chave.mid(i, 4);
    return grupos.join(QLatin1Char(' '));
}

namespace danfedesenho {

struct TColuna {
    const char* titulo;
    double largura;  // 0: the description, which takes what is left
    Qt::Alignment alinhamento;
};

// The fixed widths add up to 147 mm, so the description gets 53 mm in portrait (W = 200) and 140
// mm in landscape (W = 287). The order must match ValoresItem.
const TColuna Colunas[] = {
    {"CÓDIGO", 14, Qt::AlignLeft},       {"DESCRIÇÃO DO PRODUTO / SERVIÇO", 0, Qt::AlignLeft},
    {"NCM/SH", 12, Qt::AlignHCenter},    {"CST", 8, Qt::AlignHCenter},
    {"CFOP", 8, Qt::AlignHCenter},       {"UN", 8, Qt::AlignHCenter},
    {"QUANT.", 14, Qt::AlignRight},      {"VALOR UNIT.", 15, Qt::AlignRight},
    {"VALOR TOTAL", 15, Qt::AlignRight}, {"BC ICMS", 14, Qt::AlignRight},
    {"VALOR ICMS", 12, Qt::AlignRight},  {"VALOR IPI", 11, Qt::AlignRight},
    {"ALÍQ. ICMS", 8, Qt::AlignRight},   {"ALÍQ. IPI", 8, Qt::AlignRight},
};
// Point size of item rows. Pagination and drawing both measure with it, so it must be the same in
// both.
constexpr double FonteItem = 6;

// Returns fourteen cells in Colunas order. infAdProd goes on its own line under the description.
// Quantity and unit price keep their own places with at least two; the other values use exactly
// two.
QStringList ValoresItem(const TDanfe::TItem& item)
{
    QString descricao = item.xProd;
    if (!item.infAdProd.isEmpty())
        descricao += QLatin1Char('\n') + item.infAdProd;
    return {item.cProd,           descricao,          item.NCM,
            item.CST,             item.CFOP,          item.uCom,
            Numero(item.qCom, 0, 2), Numero(item.vUnCom, 0, 2), Numero(item.vProd, 2),
            Numero(item.vBC, 2),  Numero(item.vICMS, 2), Numero(item.vIPI, 2),
            Numero(item.pICMS, 2), Numero(item.pIPI, 2)};
}

// Whatever the fixed columns leave over, i.e. the width minus 147 mm.
double LarguraDescricao(double largura)
{
    double fixas = 0;
    for (const TColuna& c : Colunas)
        fixas += c.largura;
    return largura - fixas;
}

}  // namespace danfedesenho

// The items that open each page: items flow into what is left of the first
// page and then fill continuation pages.
QVector<int> TDanfe::PrimeiroItemDaPagina(double larguraMm, double alturaMm) const
{
    using namespace danfedesenho;
    // The same printable width Desenha uses, so descriptions wrap here exactly as they are drawn.
    const double largura = larguraMm - 2 * Margem;
    const double larguraDescricao = LarguraDescricao(largura);
    // Duplicates sit six to a row, so this is ceil(n/6); seven duplicates make two 9 mm rows.
    const int linhasDup = int((m_duplicatas.size() + 5) / 6);
    // This adds up what page 1 draws besides items. In portrait without duplicates it comes to 187
    // mm, leaving 110 mm for items.
    double usadoPrimeira = Margem + AlturaCanhoto + 2 + AlturaCabecalho + 2 * AlturaLinha
                           + (AlturaTitulo + 3 * AlturaLinha)
                           + (linhasDup ? AlturaTitulo + linhasDup * 9.0 : 0) + (AlturaTitulo + 2 * AlturaLinha)
                           + (AlturaTitulo + 3 * AlturaLinha) + AlturaTitulo + AlturaCabecalhoItens
                           + AlturaTitulo + AlturaAdicionais + Margem;
    const double livrePrimeira = alturaMm - usadoPrimeira;
    // Later pages carry only the margins, header, two rows, title and column header, which leaves
    // 229.4 mm in portrait.
    const double livreDemais = alturaMm - (2 * Margem + AlturaCabecalho + 2 * AlturaLinha + AlturaTitulo + AlturaCabecalhoItens);
    // The list starts at 0, so even a note with no items has one page; its size is the page count.
    QVector<int> inicio{0};
    double livre = livrePrimeira;
    for (int i = 0; i < m_itens.size(); ++i) {
        const QString descricao = ValoresItem(m_itens[i]).at(1);
        // The height is the description's line count × ≈2.65 mm + 1 mm. A one-line item takes
        // ≈3.65 mm, so about 30 of them fit the first portrait page.
        const double altura = Quebra(descricao, FonteItem, larguraDescricao - 1).size()
                                  * AlturaLinhaTexto(FonteItem) + 1.0;
        // The item that overflows opens the next page. The `i > inicio.last()` test keeps at least
        // one item on each page, so an item taller than a page doesn't produce empty pages.
        if (altura > livre && i > inicio.last()) {
            inicio << i;
            livre = livreDemais;
        }
        livre -= altura;
    }
    return inicio;
}

// The count depends only on orientation and content, not on the device, so printer, PDF and image
// agree on it.
int TDanfe::Paginas() const
{
    const bool retrato = m_orientacao == TOrientacao::Retrato;
    return PrimeiroItemDaPagina(retrato ? 210 : 297, retrato ? 297 : 210).size();
}

void TDanfe::Desenha(QPainter& painter, double larguraPx, double alturaPx, double dpi, int pagina) const
{
    using namespace danfedesenho;
    const bool retrato = m_orientacao == TOrientacao::Retrato;
    const double larguraMm = retrato ? 210 : 297;
    const double alturaMm = retrato ? 297 : 210;
    // A printable area smaller than the sheet shrinks the page to fit.
    const double f = std::min({dpi / 25.4, larguraPx / larguraMm, alturaPx / alturaMm});
    const TPincel pincel(painter, f);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::black);

    // The breaks are recomputed with the same mm sizes as Paginas, so "FOLHA n/m" matches the
    // pages actually printed.
    const QVector<int> inicio = PrimeiroItemDaPagina(larguraMm, alturaMm);
    const int totalPaginas = inicio.size();
    const double x0 = Margem;
    const double W = larguraMm - 2 * Margem;
    double y = Margem;

    const QString numero = Campo(QStringLiteral("ide/nNF"));
    const QString serie = Campo(QStringLiteral("ide/serie"));
    // The number is padded to nine digits and grouped 3.3.3, so "1234" becomes "000.001.234".
    const QString numeroFormatado = [&] {
        QString n = numero.rightJustified(9, QLatin1Char('0'));
        return n.left(3) + '.' + n.mid(3, 3) + '.' + n.mid(6);
    }();

    // The receipt strip and its 2 mm gap appear only on page 1, as in the budget of
    // PrimeiroItemDaPagina.
    if (pagina == 1) {
        // The receipt the recipient signs and returns.
        const double wNota = 40;
        pincel.Moldura(x0, y, W - wNota, AlturaCanhoto);
        pincel.Texto(QRectF(x0 + 1, y + 0.5, W - wNota - 2, 6),
                     QStringLiteral("RECEBEMOS DE %1 OS PRODUTOS E/OU SERVIÇOS CONSTANTES DA NOTA FISCAL ELETRÔNICA INDICADA AO LADO")
                         .arg(Campo(QStringLiteral("emit/xNome"))),
                     5.5, false, Qt::AlignLeft | Qt::AlignTop);
        pincel.Caixa(x0, y + 7, 45, AlturaCanhoto - 7, QStringLiteral("DATA DE RECEBIMENTO"), QString());
        pincel.Caixa(x0 + 45, y + 7, W - wNota - 45, AlturaCanhoto - 7,
                     QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), QString());
        pincel.Moldura(x0 + W - wNota, y, wNota, AlturaCanhoto);
        pincel.Texto(QRectF(x0 + W - wNota, y + 1, wNota, AlturaCanhoto - 2),
                     QStringLiteral("NF-e\nNº %1\nSÉRIE %2").arg(numeroFormatado, serie), 8, true, Qt::AlignCenter);
        y += AlturaCanhoto;
        painter.setPen(QPen(Qt::black, std::max(1.0, 0.2 * f), Qt::DashLine));
        painter.drawLine(pincel.R(x0, y + 1, W, 0).topLeft(), pincel.R(x0, y + 1, W, 0).topRight());
        y += 2;
    }

    // Issuer, DANFE box, key.
    const double wEmit = W * 0.40;
    const double wDanfe = W * 0.16;
    const double wChave = W - wEmit - wDanfe;
    pincel.Moldura(x0, y, wEmit, AlturaCabecalho);
    double xTexto = x0 + 1;
    // The logo is scaled into a 24 mm wide box keeping its aspect ratio, anchored top-left, and
    // the issuer's text shifts 25 mm right.
    if (!m_logotipo.isNull()) {
        const QRectF caixa = pincel.R(x0 + 1, y + 1, 24, AlturaCabecalho - 2);
        const QSizeF tamanho = QSizeF(m_logotipo.size()).scaled(caixa.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(caixa.topLeft(), tamanho), m_logotipo);
        xTexto += 25;
    }
    // Blank parts are dropped and the rest trimmed, so missing address pieces leave no stray
    // separators. Number and complement form one part, trimmed together.
    auto juntos = [](const QStringList& partes, const QString& separador) {
        QStringList cheias;
        for (const QString& parte : partes)
            if (!parte.trimmed().isEmpty())
                cheias << parte.trimmed();
        return cheias.join(separador);
    };
    const QString enderEmit = QStringLiteral("emit/enderEmit/");
    const QString fone = Campo(enderEmit + QStringLiteral("fone"));
    const QString enderecoEmit = juntos(
        {juntos({Campo(enderEmit + QStringLiteral("xLgr")), Campo(enderEmit + QStringLiteral("nro")) + QLatin1Char(' ')
                                                                 + Campo(enderEmit + QStringLiteral("xCpl"))},
                QStringLiteral(", ")),
         juntos({Campo(enderEmit + QStringLiteral("xBairro")), Cep(Campo(enderEmit + QStringLiteral("CEP")))}, QStringLiteral(" - ")),
         juntos({Campo(enderEmit + QStringLiteral("xMun")), Campo(enderEmit + QStringLiteral("UF"))}, QStringLiteral(" - ")),
         fone.isEmpty() ? QString() : QStringLiteral("Fone: ") + fone},
        QStringLiteral("\n"));
    pincel.Texto(QRectF(xTexto, y + 2, x0 + wEmit - xTexto - 1, 12), Campo(QStringLiteral("emit/xNome")), 9, true,
                 Qt::AlignHCenter | Qt::AlignTop);
    pincel.Texto(QRectF(xTexto, y + 14, x0 + wEmit - xTexto - 1, AlturaCabecalho - 15), enderecoEmit, 6.5, false,
                 Qt::AlignHCenter | Qt::AlignTop);

    const double xDanfe = x0 + wEmit;
    pincel.Moldura(xDanfe, y, wDanfe, AlturaCabecalho);
    pincel.Texto(QRectF(xDanfe, y + 1, wDanfe, 6), QStringLiteral("DANFE"), 12, true, Qt::AlignHCenter | Qt::AlignTop);
    pincel.Texto(QRectF(xDanfe + 1, y + 7, wDanfe - 2, 7), QStringLiteral("DOCUMENTO AUXILIAR DA NOTA FISCAL ELETRÔNICA"), 5.5,
                 false, Qt::AlignHCenter | Qt::AlignTop);
    pincel.Texto(QRectF(xDanfe + 1, y + 14, wDanfe - 2, 7),
                 QStringLiteral("0 - ENTRADA\n1 - SAÍDA    %1").arg(Campo(QStringLiteral("ide/tpNF"))), 6, false,
                 Qt::AlignLeft | Qt::AlignTop);
    pincel.Texto(QRectF(xDanfe + 1, y + 21, wDanfe - 2, 12),
                 QStringLiteral("Nº %1\nSÉRIE %2\nFOLHA %3/%4").arg(numeroFormatado, serie).arg(pagina).arg(totalPaginas), 7,
                 true, Qt::AlignHCenter | Qt::AlignTop);

    // The key's column holds the bar code (14 mm), the formatted key (8 mm) and the consultation
    // text below.
    const double xChave = xDanfe + wDanfe;
    pincel.Moldura(xChave, y, wChave, 14);
    {
        // Centred, with quiet zones of well over ten modules on both sides.
        const double larguraBarras = std::min(wChave - 14, 88.0);
        CodigoBarras(pincel, m_chave, QRectF(xChave + (wChave - larguraBarras) / 2, y + 1.5, larguraBarras, 11));
    }
    const QString chaveFormatada = ChaveFormatada(m_chave);
    // The formatted key's font shrinks from 7.5 pt until it fits the box on one line.
    pincel.Caixa(xChave, y + 14, wChave, 8, QStringLiteral("CHAVE DE ACESSO"), chaveFormatada, Qt::AlignHCenter,
                 PontosQueCabem(chaveFormatada, 7.5, wChave - 1.4, true), true);
    pincel.Moldura(xChave, y + 22, wChave, AlturaCabecalho - 22);
    pincel.Texto(QRectF(xChave + 1, y + 23, wChave - 2, AlturaCabecalho - 24),
                 QStringLiteral("Consulta de autenticidade no portal nacional da NF-e www.nfe.fazenda.gov.br/portal "
                                "ou no site da Sefaz Autorizadora"),
                 6.5, false, Qt::AlignCenter);
    y += AlturaCabecalho;

    // This reads "nProt - dd/mm/yyyy hh:mm:ss" when a protocol number exists, and is blank
    // otherwise.
    const QString protocolo = Campo(QStringLiteral("infProt/nProt")).isEmpty()
                                  ? QString()
                                  : Campo(QStringLiteral("infProt/nProt")) + QStringLiteral(" - ")
                                        + Data(Campo(QStringLiteral("infProt/dhRecbto"))) + QLatin1Char(' ')
                                        + Hora(Campo(QStringLiteral("infProt/dhRecbto")));
    pincel.Caixa(x0, y, wEmit + wDanfe, AlturaLinha, QStringLiteral("NATUREZA DA OPERAÇÃO"), Campo(QStringLiteral("ide/natOp")));
    pincel.Caixa(xChave, y, wChave, AlturaLinha, QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"), protocolo, Qt::AlignHCenter);
    y += AlturaLinha;
    pincel.Caixa(x0, y, W / 3, AlturaLinha, QStringLiteral("INSCRIÇÃO ESTADUAL"), Campo(QStringLiteral("emit/IE")));
    pincel.Caixa(x0 + W / 3, y, W / 3, AlturaLinha, QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIBUT."),
                 Campo(QStringLiteral("emit/IEST")));
    pincel.Caixa(x0 + 2 * W / 3, y, W / 3, AlturaLinha, QStringLiteral("CNPJ"), Documento(Campo(QStringLiteral("emit/CNPJ"))));
    y += AlturaLinha;

    // Recipient, invoice, tax and transport blocks are drawn on page 1 only. Their heights must
    // match the page-1 budget in PrimeiroItemDaPagina.
    if (pagina == 1) {
        pincel.Titulo(x0, y, QStringLiteral("DESTINATÁRIO / REMETENTE"));
        y += AlturaTitulo;
        // The CNPJ is shown when present, otherwise the CPF.
        const QString docDest = Documento(Campo(QStringLiteral("dest/CNPJ")).isEmpty() ? Campo(QStringLiteral("dest/CPF"))
                                                                                         : Campo(QStringLiteral("dest/CNPJ")));
        // The recipient rows carve fixed widths from the right, with the 28 mm date column last,
        // and the name or address takes the rest.
        const double wData = 28;
        pincel.Caixa(x0, y, W - 45 - wData, AlturaLinha, QStringLiteral("NOME / RAZÃO SOCIAL"), Campo(QStringLiteral("dest/xNome")));
        pincel.Caixa(x0 + W - 45 - wData, y, 45, AlturaLinha, QStringLiteral("CNPJ / CPF"), docDest, Qt::AlignHCenter);
        pincel.Caixa(x0 + W - wData, y, wData, AlturaLinha, QStringLiteral("DATA DA EMISSÃO"), Data(Campo(QStringLiteral("ide/dhEmi"))),
                     Qt::AlignHCenter);
        y += AlturaLinha;
        const QString enderecoDest = Campo(QStringLiteral("dest/enderDest/xLgr")) + QStringLiteral(", ")
                                     + Campo(QStringLiteral("dest/enderDest/nro")) + QLatin1Char(' ')
                                     + Campo(QStringLiteral("dest/enderDest/xCpl"));
        pincel.Caixa(x0, y, W - 45 - 25 - wData, AlturaLinha, QStringLiteral("ENDEREÇO"), enderecoDest.trimmed());
        pincel.Caixa(x0 + W - 70 - wData, y, 45, AlturaLinha, QStringLiteral("BAIRRO / DISTRITO"),
                     Campo(QStringLiteral("dest/enderDest/xBairro")));
        pincel.Caixa(x0 + W - 25 - wData, y, 25, AlturaLinha, QStringLiteral("CEP"), Cep(Campo(QStringLiteral("dest/enderDest/CEP"))),
                     Qt::AlignHCenter);
        pincel.Caixa(x0 + W - wData, y, wData, AlturaLinha, QStringLiteral("DATA DA SAÍDA/ENTRADA"),
                     Data(Campo(QStringLiteral("ide/dhSaiEnt"))), Qt::AlignHCenter);
        y += AlturaLinha;
        pincel.Caixa(x0, y, W - 35 - 10 - 45 - wData, AlturaLinha, QStringLiteral("MUNICÍPIO"),
                     Campo(QStringLiteral("dest/enderDest/xMun")));
        pincel.Caixa(x0 + W - 90 - wData, y, 35, AlturaLinha, QStringLiteral("FONE / FAX"), Campo(QStringLiteral("dest/enderDest/fone")));
        pincel.Caixa(x0 + W - 55 - wData, y, 10, AlturaLinha, QStringLiteral("UF"), Campo(QStringLiteral("dest/enderDest/UF")),
                     Qt::AlignHCenter);
        pincel.Caixa(x0 + W - 45 - wData, y, 45, AlturaLinha, QStringLiteral("INSCRIÇÃO ESTADUAL"), Campo(QStringLiteral("dest/IE")));
        pincel.Caixa(x0 + W - wData, y, wData, AlturaLinha, QStringLiteral("HORA DA SAÍDA/ENTRADA"),
                     Hora(Campo(QStringLiteral("ide/dhSaiEnt"))), Qt::AlignHCenter);
        y += AlturaLinha;

        if (!m_duplicatas.isEmpty()) {
            pincel.Titulo(x0, y, QStringLiteral("FATURA / DUPLICATAS"));
            y += AlturaTitulo;
            const double wDup = W / 6;
            for (int i = 0; i < m_duplicatas.size(); ++i) {
                // Duplicate i goes to column i % 6 and row i / 6, so i = 7 lands in column 1 of
                // the second row.
                const double xd = x0 + (i % 6) * wDup;
                const double yd = y + (i / 6) * 9.0;
                const TDuplicata& d = m_duplicatas[i];
                pincel.Moldura(xd, yd, wDup, 9);
                pincel.Texto(QRectF(xd + 1, yd + 0.5, wDup - 2, 8),
                             QStringLiteral("Núm.: %1\nVenc.: %2\nValor: %3").arg(d.nDup, Data(d.dVenc), Numero(d.vDup, 2)), 6, false,
                             Qt::AlignLeft | Qt::AlignTop);
            }
            // The same ceil(n/6) rows of 9 mm as linhasDup in the pagination.
            y += ((m_duplicatas.size() + 5) / 6) * 9.0;
        }

        pincel.Titulo(x0, y, QStringLiteral("CÁLCULO DO IMPOSTO"));
        y += AlturaTitulo;
        // Each total is read from total/ICMSTot/<campo> and shown at two places; a missing tag
        // gives a blank box.
        auto total = [&](const char* campo) { return Numero(Campo(QStringLiteral("total/ICMSTot/") + QLatin1String(campo)), 2); };
        const QList<QPair<QString, QString>> linha1 = {
            {QStringLiteral("BASE DE CÁLCULO DO ICMS"), total("vBC")},
            {QStringLiteral("VALOR DO ICMS"), total("vICMS")},
            {QStringLiteral("BASE DE CÁLC. ICMS S.T."), total("vBCST")},
            {QStringLiteral("VALOR DO ICMS SUBST."), total("vST")},
            // The interstate sharing of a sale to a final consumer elsewhere.
            {QStringLiteral("V. ICMS UF REMET."), total("vICMSUFRemet")},
            {QStringLiteral("V. FCP UF DEST."), total("vFCPUFDest")},
            {QStringLiteral("V. TOTAL PRODUTOS"), total("vProd")}};
        const QList<QPair<QString, QString>> linha2 = {
            {QStringLiteral("VALOR DO FRETE"), total("vFrete")},   {QStringLiteral("VALOR DO SEGURO"), total("vSeg")},
            {QStringLiteral("DESCONTO"), total("vDesc")},          {QStringLiteral("OUTRAS DESPESAS"), total("vOutro")},
            {QStringLiteral("VALOR TOTAL IPI"), total("vIPI")},    {QStringLiteral("V. ICMS UF DEST."), total("vICMSUFDest")},
            {QStringLiteral("V. TOTAL DA NOTA"), total("vNF")}};
        // Seven equal boxes per line. Only the last box of the second line, the note's total, is
        // bold.
        for (int i = 0; i < linha1.size(); ++i)
            pincel.Caixa(x0 + i * W / linha1.size(), y, W / linha1.size(), AlturaLinha, linha1[i].first, linha1[i].second,
                         Qt::AlignRight);
        y += AlturaLinha;
        for (int i = 0; i < linha2.size(); ++i)
            pincel.Caixa(x0 + i * W / linha2.size(), y, W / linha2.size(), AlturaLinha, linha2[i].first, linha2[i].second,
                         Qt::AlignRight, 8, i == linha2.size() - 1);
        y += AlturaLinha;

        pincel.Titulo(x0, y, QStringLiteral("TRANSPORTADOR / VOLUMES TRANSPORTADOS"));
        y += AlturaTitulo;
        static const char* const modalidades[] = {"0-Por conta do Emitente", "1-Por conta do Destinatário", "2-Por conta de Terceiros",
                                                  "3-Próprio por conta do Remetente", "4-Próprio por conta do Destinatário"};
        const QString modFrete = Campo(QStringLiteral("transp/modFrete"));
        const int mod = modFrete.toInt();
        // "9" gets its own label and 0 to 4 take the table's text. An empty value stays empty, and
        // other numbers are shown as read.
        const QString modalidade = modFrete == QLatin1String("9") ? QStringLiteral("9-Sem Transporte")
                                   : (mod >= 0 && mod <= 4 && !modFrete.isEmpty()) ? QString::fromUtf8(modalidades[mod])
                                                                                    : modFrete;
        // The carrier's CNPJ is used when present, otherwise its CPF.
        const QString docTransp = Documento(Campo(QStringLiteral("transp/transporta/CNPJ")).isEmpty()
                                                ? Campo(QStringLiteral("transp/transporta/CPF"))
                                                : Campo(QStringLiteral("transp/transporta/CNPJ")));
        pincel.Caixa(x0, y, W - 45 - 40 - 10, AlturaLinha, QStringLiteral("NOME / RAZÃO SOCIAL"),
                     Campo(QStringLiteral("transp/transporta/xNome")));
        pincel.Caixa(x0 + W - 95, y, 40, AlturaLinha, QStringLiteral("FRETE POR CONTA"), modalidade, Qt::AlignLeft, 6.5);
        pincel.Caixa(x0 + W - 55, y, 10, AlturaLinha, QStringLiteral("UF"), Campo(QStringLiteral("transp/transporta/UF")),
                     Qt::AlignHCenter);
        pincel.Caixa(x0 + W - 45, y, 45, AlturaLinha, QStringLiteral("CNPJ / CPF"), docTransp, Qt::AlignHCenter);
        y += AlturaLinha;
        pincel.Caixa(x0, y, W - 45 - 40 - 10, AlturaLinha, QStringLiteral("ENDEREÇO"), Campo(QStringLiteral("transp/transporta/xEnder")));
        pincel.Caixa(x0 + W - 95, y, 50, AlturaLinha, QStringLiteral("MUNICÍPIO"), Campo(QStringLiteral("transp/transporta/xMun")));
        pincel.Caixa(x0 + W - 45, y, 45, AlturaLinha, QStringLiteral("INSCRIÇÃO ESTADUAL"), Campo(QStringLiteral("transp/transporta/IE")));
        y += AlturaLinha;
        // Volumes show the first vol group only, because m_campos keeps first occurrences. Weights
        // are shown at three places.
        const QList<QPair<QString, QString>> volumes = {
            {QStringLiteral("QUANTIDADE"), Campo(QStringLiteral("transp/vol/qVol"))},
            {QStringLiteral("ESPÉCIE"), Campo(QStringLiteral("transp/vol/esp"))},
            {QStringLiteral("MARCA"), Campo(QStringLiteral("transp/vol/marca"))},
            {QStringLiteral("NUMERAÇÃO"), Campo(QStringLiteral("transp/vol/nVol"))},
            {QStringLiteral("PESO BRUTO"), Numero(Campo(QStringLiteral("transp/vol/pesoB")), 3)},
            {QStringLiteral("PESO LÍQUIDO"), Numero(Campo(QStringLiteral("transp/vol/pesoL")), 3)}};
        for (int i = 0; i < volumes.size(); ++i)
            pincel.Caixa(x0 + i * W / volumes.size(), y, W / volumes.size(), AlturaLinha, volumes[i].first, volumes[i].second);
        y += AlturaLinha;
    }

    // Items of this page.
    pincel.Titulo(x0, y, QStringLiteral("DADOS DOS PRODUTOS / SERVIÇOS"));
    y += AlturaTitulo;
    const double larguraDescricao = LarguraDescricao(W);
    const double yInicioItens = y;
    {
        double x = x0;
        for (const TColuna& c : Colunas) {
            const double w = c.largura > 0 ? c.largura : larguraDescricao;
            pincel.Moldura(x, y, w, AlturaCabecalhoItens);
            pincel.Texto(QRectF(x + 0.3, y, w - 0.6, AlturaCabecalhoItens), QString::fromUtf8(c.titulo), 5, true, Qt::AlignCenter);
            x += w;
        }
        y += AlturaCabecalhoItens;
    }
    // The page's items run from its start to the next page's start. A page number past the count
    // gets the item total here, so it draws no items.
    const int primeiro = inicio.value(pagina - 1, m_itens.size());
    const int ultimo = pagina < inicio.size() ? inicio[pagina] : m_itens.size();
    const double linhaTexto = AlturaLinhaTexto(FonteItem);
    // On page 1 the items' area ends above the additional data block; on later pages it runs to
    // the bottom margin.
    const double fimItens = pagina == 1 ? alturaMm - Margem - AlturaAdicionais - AlturaTitulo : alturaMm - Margem;
    for (int i = primeiro; i < ultimo; ++i) {
        const QStringList valores = ValoresItem(m_itens[i]);
        const QStringList linhasDescricao = Quebra(valores.at(1), FonteItem, larguraDescricao - 1);
        const double altura = linhasDescricao.size() * linhaTexto + 1.0;
        double x = x0;
        // Each cell is drawn top-aligned in its column less 1 mm. The description is drawn from
        // Quebra's lines joined by '\n', so it breaks exactly as the pagination measured it rather
        // than by the device's own wrapping.
        for (int c = 0; c < int(std::size(Colunas)); ++c) {
            const double w = Colunas[c].largura > 0 ? Colunas[c].largura : larguraDescricao;
            const QString texto = c == 1 ? linhasDescricao.join(QLatin1Char('\n')) : valores.at(c);
            pincel.p.setFont(pincel.Fonte(FonteItem));
            pincel.p.drawText(pincel.R(x + 0.5, y + 0.5, w - 1, altura - 0.5), int(Colunas[c].alinhamento | Qt::AlignTop), texto);
            x += w;
        }
        y += altura;
    }
    {
        // The columns run down to the end of the items' area.
        double x = x0;
        for (const TColuna& c : Colunas) {
            const double w = c.largura > 0 ? c.largura : larguraDescricao;
            // Column frames run from under the header down to fimItens however few items the page
            // has.
            pincel.Moldura(x, yInicioItens + AlturaCabecalhoItens, w, fimItens - yInicioItens - AlturaCabecalhoItens);
            x += w;
        }
    }

    // The contingency phrase is drawn in grey 18 mm below the middle of the items' area, only when
    // the note is in contingency and a phrase is set.
    if (Contingencia() && !m_fraseContingencia.isEmpty()) {
        painter.save();
        painter.setPen(QColor(150, 150, 150));
        const double meio = (yInicioItens + AlturaCabecalhoItens + fimItens) / 2;
        pincel.Texto(QRectF(x0, meio + 18, W, 12), m_fraseContingencia, 10, true, Qt::AlignCenter);
        painter.restore();
    }

    // The environment phrase is drawn at 26 pt centred on the items' area. m_fraseSempre shows it
    // outside the test environment too.
    if ((Homologacao() || m_fraseSempre) && !m_fraseHomologacao.isEmpty()) {
        painter.save();
        painter.setPen(QColor(150, 150, 150));
        const double meio = (yInicioItens + AlturaCabecalhoItens + fimItens) / 2;
        pincel.Texto(QRectF(x0, meio - 15, W, 30), m_fraseHomologacao, 26, true, Qt::AlignCenter);
        painter.restore();
    }

    // The additional data block is pinned to the bottom of page 1, whatever the items used.
    if (pagina == 1) {
        y = alturaMm - Margem - AlturaAdicionais - AlturaTitulo;
        pincel.Titulo(x0, y, QStringLiteral("DADOS ADICIONAIS"));
        y += AlturaTitulo;
        const double wFisco = W * 0.32;
        pincel.Moldura(x0, y, W - wFisco, AlturaAdicionais);
        pincel.p.setFont(pincel.Fonte(5));
        pincel.p.drawText(pincel.R(x0 + 0.7, y + 0.3, 60, 2.4), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("INFORMAÇÕES COMPLEMENTARES"));
        // infAdFisco is put first and infCpl follows on a new line.
        QString adicionais = Campo(QStringLiteral("infAdic/infCpl"));
        if (!Campo(QStringLiteral("infAdic/infAdFisco")).isEmpty())
            adicionais = Campo(QStringLiteral("infAdic/infAdFisco")) + QStringLiteral("\n") + adicionais;
        pincel.Texto(QRectF(x0 + 0.7, y + 3, W - wFisco - 1.4, AlturaAdicionais - 3.5), adicionais, 6, false,
                     Qt::AlignLeft | Qt::AlignTop);
        pincel.Caixa(x0 + W - wFisco, y, wFisco, AlturaAdicionais, QStringLiteral("RESERVADO AO FISCO"), QString());
    }
}

// This throws before touching the device if no note was loaded. The orientation is set before
// begin so the device's page matches the layout. Each page after the first starts with newPage and
// is drawn at the device's pixel size and logical dpi.
void TDanfe::Imprime(QPagedPaintDevice* dispositivo) const
{
    if (!m_carregado)
        throw EKxError(QStringLiteral("-Nenhuma NF-e carregada para o DANFE."));
    dispositivo->setPageOrientation(m_orientacao == TOrientacao::Retrato ? QPageLayout::Portrait : QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(dispositivo))
        throw EKxError(QStringLiteral("-Não foi possível iniciar a impressão do DANFE."));
    const int paginas = Paginas();
    for (int pagina = 1; pagina <= paginas; ++pagina) {
        if (pagina > 1)
            dispositivo->newPage();
        Desenha(painter, dispositivo->width(), dispositivo->height(), dispositivo->logicalDpiX(), pagina);
    }
    painter.end();
}

void TDanfe::ExportaPdf(const QString& arquivo) const
{
    const QFileInfo destino(arquivo);
    // The temporary file sits in the destination folder, named ".<name>.XXXXXX", so the rename
    // below stays within one file system.
    QTemporaryFile temporario(destino.absoluteDir().filePath(QStringLiteral(".") + destino.fileName() + QStringLiteral(".XXXXXX")));
    if (!temporario.open())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1: %2").arg(arquivo, temporario.errorString()));
    {
        // The writer lives in its own block so it is gone before flush and close. Zero margins and
        // 600 dpi make the pixel area the whole A4 sheet, so f is 600/25.4.
        QPdfWriter pdf(&temporario);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(600);
        pdf.setTitle(QStringLiteral("DANFE ") + m_chave);
        pdf.setCreator(QStringLiteral("Kova"));
        Imprime(&pdf);
    }
    if (!temporario.flush())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1: %2").arg(arquivo, temporario.errorString()));
    temporario.close();
    // A temporary file is born owner-only; the DANFE is for whoever reads the folder.
    temporario.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // rename() replaces an older file in one step, so readers never see half a PDF.
    if (std::rename(QFile::encodeName(temporario.fileName()).constData(), QFile::encodeName(destino.absoluteFilePath()).constData()) != 0)
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1.").arg(arquivo));
    // Auto-removal is turned off only after a successful rename. If anything before this throws,
    // the temporary file is deleted when it goes out of scope.
    temporario.setAutoRemove(false);
}

QImage TDanfe::Imagem(int pagina, int dpi) const
{
    if (!m_carregado)
        throw EKxError(QStringLiteral("-Nenhuma NF-e carregada para o DANFE."));
    const bool retrato = m_orientacao == TOrientacao::Retrato;
    // The page in pixels is mm / 25.4 × dpi. A4 portrait at 150 dpi gives 1240 × 1754.
    const QSize tamanho(qRound((retrato ? 210 : 297) / 25.4 * dpi), qRound((retrato ? 297 : 210) / 25.4 * dpi));
    QImage imagem(tamanho, QImage::Format_RGB32);
    // The dpi is stored in the image so viewers and printers know its physical size.
    imagem.setDotsPerMeterX(qRound(dpi / 0.0254));
    imagem.setDotsPerMeterY(qRound(dpi / 0.0254));
    // The image is filled white first, because the drawing only paints ink.
    imagem.fill(Qt::white);
    QPainter painter(&imagem);
    // With the pixel size derived from dpi, f in Desenha comes out as dpi/25.4 and the page fills
    // the image exactly.
    Desenha(painter, tamanho.width(), tamanho.height(), dpi, pagina);
    painter.end();
    return imagem;
}
